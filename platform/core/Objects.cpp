/*
 * Forwards the free functions that game code uses to create, destroy and keep objects to the scene
 * of the current engine. The scene is looked up on each call and nothing is stored here, so an
 * engine must already be current.
 */
#include "platform/core/Objects.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

SceneObject* Instantiate(const SceneObject& original, Transform* parent) {
    return Engine::Current().GetScene().Instantiate(original, parent);
}

SceneObject* Instantiate(const SceneObject& original, const Vector3& position, const Quaternion& rotation,
                         Transform* parent) {
    return Engine::Current().GetScene().Instantiate(original, position, rotation, parent);
}

void Destroy(Object* target, float delay) {
    Engine::Current().GetScene().Destroy(target, delay);
}
void DestroyImmediate(Object* target) {
    Engine::Current().GetScene().DestroyImmediate(target);
}
void KeepAcrossLoads(SceneObject& object) {
    Engine::Current().GetScene().KeepAcrossLoads(object);
}

} // namespace platform
