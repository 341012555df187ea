#pragma once
// SetLayerRecursively: gives `obj` and every object under it the same layer, depth first in child order.
namespace platform {
class SceneObject;
}

void SetLayerRecursively(platform::SceneObject& obj, int layer);
