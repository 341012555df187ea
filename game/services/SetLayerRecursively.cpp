/*
 * Sets the object's own layer, then calls itself for each child's object; the recursion ends at
 * childless objects.
 */
#include "game/services/SetLayerRecursively.h"

#include "platform/core/SceneObject.h"

void SetLayerRecursively(platform::SceneObject& obj, int layer) {
    obj.SetLayer(layer);
    const platform::Transform& transform = obj.GetTransform();
    for (size_t i = 0; i < transform.ChildCount(); ++i)
        SetLayerRecursively(transform.GetChild(i)->GetSceneObject(), layer);
}
