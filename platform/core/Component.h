#pragma once
// Component: owned by its scene object; Behaviour adds the enabled flag and the hooks.
#include "platform/core/Object.h"

#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace platform {

class SceneObject;
class Transform;
class Component;

// What the engine knows of a component class: its name and how to copy one.
using CloneFunction = std::unique_ptr<Component> (*)(const Component&);
struct ComponentType {
    const char* name;     // qualified class name, e.g. "OrvoTemplate::GameManager"
    CloneFunction clone;  // null when the class cannot be copied
};

const char* DemangledName(const char* mangled); // cached for the life of the program

template <class T> std::unique_ptr<Component> CloneComponent(const Component& source) {
    return std::make_unique<T>(static_cast<const T&>(source));
}

template <class T> const ComponentType& ComponentTypeOf() {
    static const ComponentType type{DemangledName(typeid(T).name()), [] {
                                        if constexpr (std::is_copy_constructible_v<T>)
                                            return &CloneComponent<T>;
                                        else
                                            return static_cast<CloneFunction>(nullptr);
                                    }()};
    return type;
}

class Component : public Object {
public:
    ~Component() override;

    SceneObject& GetSceneObject() const { return *owner; }
    Transform& GetTransform() const;
    std::string_view ObjectName() const override;
    const ComponentType& Type() const { return *type; }
    uint64_t CreationIndex() const { return creationIndex; }
    bool IsDestroyed() const { return dead; }

    // Lookups that start at this component's object.
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;

protected:
    Component() = default;
    Component(const Component& other) : Object(other) {}

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* owner = nullptr;
    const ComponentType* type = nullptr;
    uint64_t creationIndex = 0;
    bool destroyPending = false;
    bool dead = false;
};

} // namespace platform
