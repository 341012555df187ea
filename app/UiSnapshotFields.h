#pragma once
// The snapshot field "ui": one entry per UI object (an object with a RectTransform), in hierarchy order:
//   {"path": "Canvas/GamePanel/CoinPanel", "active": in hierarchy, "alpha": with the canvas groups above,
//    "scale": [x, y], "pos": anchored position [x, y], "size": [w, h] unscaled,
//    "rotation": local z rotation in degrees, in (-180, 180],
//    and where present "text" (as rendered), "imageAlpha" (the image colour's own alpha),
//    "sprite" (its name), "interactable" (buttons), "value" (sliders)}.
#include <string>

namespace platform {
class SceneObject;
}
class StateSnapshot;

void AddUiSnapshotFields(StateSnapshot& snapshot);

// The names from the root down to the object, joined by '/'.
std::string ObjectPath(const platform::SceneObject& object);

// An engine angle ([0, 360)) as a tool reads it best: -15 rather than 345, 0 rather than 359.9999.
float SignedDegrees(float degrees);
