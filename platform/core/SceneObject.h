/*
 * Stores a node's identity, flags and components, and answers typed component searches on the
 * node, up its parents or down its children. Searches go through the component list in slot order
 * and pass over components marked dead, which can stay in the list for a while. Changes to
 * activity or to the component list go through the scene, which is a friend and works on the
 * private state directly. The templates that walk the hierarchy come after the include of
 * Transform.h, because they need the complete Transform type.
 */
#pragma once
// SceneObject: a named node of the scene with a tag, a layer, an active flag, one Transform and an
// ordered list of components. The scene owns objects; objects own their components.
#include "platform/core/Behaviour.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Transform;

class SceneObject : public Object {
public:
    ~SceneObject() override;

    // Creating: a new, active object at the parent's origin (or the scene root).
    static SceneObject* Create(std::string_view name, Transform* parent = nullptr);

    std::string name;
    std::string tag = "Untagged";

    std::string_view ObjectName() const override { return name; }
    SceneObject* AsSceneObject() override { return this; }
    int Layer() const { return layer; }
    void SetLayer(int value); // 0..31
    bool CompareTag(std::string_view value) const { return tag == value; }

    Transform& GetTransform() const { return *transform; }
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);
    bool IsTemplate() const { return isTemplate; } // a resource's master copy: never receives hooks
    bool IsKeptAcrossLoads() const { return keptAcrossLoads; }
    bool IsDestroyed() const { return dead; }

    // Components.
    template <class T, class... A> T* AddComponent(A&&... args) {
        // The component is constructed before Attach checks the object, so on a dead object it is
        // built, then freed again, and the caller gets null.
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        return static_cast<T*>(Attach(std::move(component), ComponentTypeOf<T>()));
    }
    // The first match in slot order wins when several components are a T. T may be a base class or
    // an interface, since the match is made by ComponentCast and not by exact type.
    template <class T> T* GetComponent() const {
        for (const auto& c : components)
            if (!c->dead)
                if (T* found = ComponentCast<T>::From(c.get())) return found;
        return nullptr;
    }
    // Appends to the vector without clearing it, so results of several searches can be gathered in
    // one.
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components)
            if (!c->dead)
                if (T* found = ComponentCast<T>::From(c.get())) out.push_back(found);
    }
    // Nearest first: this object, then its parents.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    // Depth first: this object, then its children in order.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    size_t ComponentCount() const;
    // Skips destroyed components; O(1) unless one was destroyed this frame.
    Component* ComponentAt(size_t index) const {
        if (!hasEmptySlots) return index < components.size() ? components[index].get() : nullptr;
        return ComponentAtSkippingDestroyed(index);
    }

private:
    friend class Scene;
    friend class Transform;
    // Private, so that objects are made through the scene, which owns them.
    SceneObject() = default;
    struct CloneTag {};
    // Copies only the Object base. The name, tag, layer, flags and component list start from their
    // defaults and have to be filled in by the cloning code.
    SceneObject(const SceneObject& source, CloneTag) : Object(source) {}
    Component* Attach(std::unique_ptr<Component> component, const ComponentType& type);
    Component* ComponentAtSkippingDestroyed(size_t index) const;

    int layer = 0;
    bool activeSelf = true;
    bool activeInHierarchy = true;
    bool isTemplate = false;
    bool keptAcrossLoads = false;
    bool destroyPending = false;
    // Once set, SetActive does nothing and Attach fails with an error.
    bool dead = false;
    // Must be true while the list holds a dead component, because ComponentAt and ComponentCount
    // otherwise trust raw slot positions and the vector's size.
    bool hasEmptySlots = false;
    // Not owning: the component list owns the Transform.
    Transform* transform = nullptr;
    size_t storageIndex = 0;
    std::vector<std::unique_ptr<Component>> components; // slot 0 is the Transform
};

} // namespace platform

#include "platform/core/Transform.h"

namespace platform {

// An inactive object is skipped, but the walk goes on upwards: for an object switched off under an
// active parent, the parent is still searched.
template <class T> T* SceneObject::GetComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform; t; t = t->Parent()) {
        const SceneObject& o = t->GetSceneObject();
        if (!includeInactive && !o.ActiveInHierarchy()) continue;
        if (T* found = o.GetComponent<T>()) return found;
    }
    return nullptr;
}

// Here an inactive object ends the search of its whole branch, unlike the walk through the
// parents.
template <class T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return nullptr;
    if (T* found = GetComponent<T>()) return found;
    for (size_t i = 0; i < transform->ChildCount(); ++i)
        if (T* found = transform->GetChild(i)->GetSceneObject().GetComponentInChildren<T>(includeInactive))
            return found;
    return nullptr;
}

template <class T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy) return;
    GetComponents<T>(out);
    for (size_t i = 0; i < transform->ChildCount(); ++i)
        transform->GetChild(i)->GetSceneObject().GetComponentsInChildren<T>(out, includeInactive);
}

// These are defined here because they need the complete SceneObject. The search covers the owner's
// whole list, so a component can find itself.
template <class T> T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return owner->GetComponentInParent<T>(includeInactive);
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner->GetComponentInChildren<T>(includeInactive);
}

} // namespace platform
