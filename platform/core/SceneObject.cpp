/*
 * Holds the parts of SceneObject that need the engine or the log: creation, activation and
 * attaching are passed to the current engine's scene, and a dead object refuses the last two.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace platform {

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Create(std::string_view name, Transform* parent) {
    return Engine::Current().GetScene().CreateObject(name, parent);
}

void SceneObject::SetLayer(int value) {
    if (value < 0 || value > 31) {
        Log::Error("Layer " + std::to_string(value) + " is outside 0..31", this);
        return;
    }
    layer = value;
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value || dead) return;
    activeSelf = value;
    Engine::Current().GetScene().ActiveStateChanged(*this);
}

Component* SceneObject::Attach(std::unique_ptr<Component> component, const ComponentType& type) {
    if (dead) {
        Log::Error(std::string("AddComponent on a destroyed object: ") + type.name, this);
        return nullptr;
    }
    return Engine::Current().GetScene().AttachComponent(*this, std::move(component), type);
}

// The vector's size is exact only while no slot holds a destroyed component; otherwise the live
// ones are counted.
size_t SceneObject::ComponentCount() const {
    if (!hasEmptySlots) return components.size();
    size_t n = 0;
    for (const auto& c : components)
        n += !c->dead;
    return n;
}

// The index counts live components only. With slots live, dead, live, index 1 drops to 0 at slot
// 0, skips slot 1 and returns slot 2.
Component* SceneObject::ComponentAtSkippingDestroyed(size_t index) const {
    for (const auto& c : components) {
        if (c->dead) continue;
        if (index-- == 0) return c.get();
    }
    return nullptr;
}

} // namespace platform
