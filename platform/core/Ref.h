#pragma once
// Ref<T>: a weak handle to an object or component (or an interface a component implements).
// It reads as none once its target is destroyed; keep these, never raw pointers, across frames.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <type_traits>

namespace platform {

template <class T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Set(target); }
    Ref(T& target) { Set(&target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>> Ref(const Ref<U>& other) {
        Set(other.Get());
    }
    Ref(const Ref& other) : id(other.id) { CloneContext::Track(&id); }
    Ref& operator=(const Ref& other) {
        id = other.id;
        return *this;
    }
    ~Ref() {
        if (CloneContext::Active()) CloneContext::Untrack(&id);
    }

    T* Get() const {
        Object* object = Object::Find(id);
        if (!object) return nullptr;
        if constexpr (std::is_base_of_v<Object, T>)
            return static_cast<T*>(object);
        else
            return ComponentCast<T>::From(object->AsComponent()); // interfaces are implemented by components
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& other) const { return id == other.id; }
    bool operator==(const T* other) const { return Get() == other; }

    // True while the handle was set to something, even if that has died since.
    bool WasSet() const { return static_cast<bool>(id); }
    ObjectId Id() const { return id; }
    void Reset() { id = {}; }

private:
    void Set(T* target) {
        if (!target) {
            id = {};
        } else if constexpr (std::is_base_of_v<Object, T>) {
            id = static_cast<const Object*>(target)->Id();
        } else {
            const Object* object = dynamic_cast<const Object*>(target);
            id = object ? object->Id() : ObjectId{};
        }
    }
    ObjectId id;
};

} // namespace platform
