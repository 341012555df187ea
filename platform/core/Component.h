#pragma once
// Component: owned by its scene object; Behaviour adds the enabled flag and the hooks.
#include "platform/core/Object.h"

#include <cstdint>

#include <memory>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace platform {

class SceneObject;
class Transform;
class Component;

// What the engine knows of a component class: its name, how to copy one, a dense index and which
// behaviour hooks it uses (see Behaviour.h; ComponentTypeOf<T>() is defined there).
using CloneFunction = std::unique_ptr<Component> (*)(const Component&);
struct ComponentType {
    const char* name;    // qualified class name, e.g. "OrvoTemplate::GameManager"
    CloneFunction clone; // null when the class cannot be copied
    uint32_t index;      // 0, 1, 2, ... in the order classes are first used
    uint32_t hooks;      // Behaviour::Hook bits the class overrides; 0 for plain components
    bool behaviour;      // derives from Behaviour
};

const char* DemangledName(const char* mangled); // cached for the life of the program
uint32_t NextComponentTypeIndex();

template <class T> std::unique_ptr<Component> CloneComponent(const Component& source) {
    return std::make_unique<T>(static_cast<const T&>(source));
}

template <class T> const ComponentType& ComponentTypeOf();

// Whether a component is a T (a class or an interface it implements). The language answers once per
// pair of classes; after that the answer and the pointer offset come from a table, so lookups on hot
// paths never compare type names.
template <class T> class ComponentCast {
public:
    static T* From(Component* component);
    static const T* From(const Component* component) { return From(const_cast<Component*>(component)); }

private:
    static constexpr int32_t UNKNOWN = INT32_MIN, NOT_A = INT32_MIN + 1;
    static inline std::vector<int32_t> offsets; // by ComponentType::index
};

class Component : public Object {
public:
    ~Component() override;

    SceneObject& GetSceneObject() const { return *owner; }
    Transform& GetTransform() const;
    std::string_view ObjectName() const override;
    const ComponentType& Type() const { return *type; }
    uint64_t CreationIndex() const { return creationIndex; }
    bool IsDestroyed() const { return dead; }
    Component* AsComponent() override { return this; }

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

template <class T> T* ComponentCast<T>::From(Component* component) {
    if (!component) return nullptr;
    const uint32_t index = component->Type().index;
    if (index >= offsets.size()) offsets.resize(index + 1, UNKNOWN);
    int32_t offset = offsets[index];
    if (offset == UNKNOWN) {
        T* found = dynamic_cast<T*>(component);
        offset =
            found ? static_cast<int32_t>(reinterpret_cast<char*>(found) - reinterpret_cast<char*>(component))
                  : NOT_A;
        offsets[index] = offset;
    }
    return offset == NOT_A ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(component) + offset);
}

} // namespace platform
