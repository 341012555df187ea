#pragma once
// Delegate<Args...>: a function plus the object it runs on. Callback is the no-argument kind.
// Identity: two delegates built from the same member function share their function part whatever their
// targets (SameFunction); == compares function and target. A lambda's function part is its own code.
// A delegate whose target has died does nothing when called.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace platform {

template <class... Args> class Delegate {
public:
    static constexpr size_t STORAGE = 32;
    using Thunk = void (*)(Object* target, const void* storage, Args... args);

    Delegate() = default;

    // Member function on an object (or on an interface an object implements).
    template <auto Method, class C> static Delegate Of(C* target) {
        Delegate d;
        d.thunk = &MemberThunk<Method, C>;
        d.SetTarget(target);
        return d;
    }
    // Free or static function.
    template <auto Function> static Delegate Of() {
        Delegate d;
        d.thunk = &FreeThunk<Function>;
        return d;
    }
    // A lambda (or any small trivially copyable callable), optionally bound to a target whose death
    // silences it.
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate>>>
    Delegate(F&& function) {
        Store(std::forward<F>(function));
    }
    template <class C, class F> Delegate(C* target, F&& function) {
        Store(std::forward<F>(function));
        SetTarget(target);
    }

    Delegate(const Delegate& other) : thunk(other.thunk), target(other.target), bound(other.bound) {
        std::memcpy(storage, other.storage, STORAGE);
        CloneContext::Track(&target);
    }
    Delegate& operator=(const Delegate& other) {
        thunk = other.thunk;
        target = other.target;
        bound = other.bound;
        std::memcpy(storage, other.storage, STORAGE);
        return *this;
    }
    ~Delegate() {
        if (CloneContext::Active()) CloneContext::Untrack(&target);
    }

    void operator()(Args... args) const {
        if (!thunk) return;
        Object* object = nullptr;
        if (bound) {
            object = Object::Find(target);
            if (!object) return;
        }
        thunk(object, storage, args...);
    }

    explicit operator bool() const { return thunk != nullptr; }
    bool SameFunction(const Delegate& other) const { return thunk == other.thunk; }
    bool operator==(const Delegate& other) const {
        return thunk == other.thunk && target == other.target && bound == other.bound;
    }
    Thunk Function() const { return thunk; }
    ObjectId Target() const { return target; }
    Object* TargetObject() const { return bound ? Object::Find(target) : nullptr; }
    bool TargetAlive() const { return !bound || Object::Find(target) != nullptr; }

private:
    template <auto Method, class C> static void MemberThunk(Object* object, const void*, Args... args) {
        C* self;
        if constexpr (std::is_base_of_v<Object, C>)
            self = static_cast<C*>(object);
        else
            self = object ? ComponentCast<C>::From(object->AsComponent())
                          : nullptr; // an interface of a component
        if (self) (self->*Method)(args...);
    }
    template <auto Function> static void FreeThunk(Object*, const void*, Args... args) { Function(args...); }
    template <class F> static void LambdaThunk(Object*, const void* storage, Args... args) {
        (*static_cast<const F*>(storage))(args...);
    }

    template <class F> void Store(F&& function) {
        using Fn = std::decay_t<F>;
        static_assert(sizeof(Fn) <= STORAGE, "Delegate: the lambda captures too much; capture less");
        static_assert(std::is_trivially_copyable_v<Fn>, "Delegate: captures must be trivially copyable");
        static_assert(alignof(Fn) <= alignof(std::max_align_t), "Delegate: over-aligned capture");
        std::memset(storage, 0, STORAGE);
        new (storage) Fn(std::forward<F>(function));
        thunk = &LambdaThunk<Fn>;
    }

    template <class C> void SetTarget(C* object) {
        const Object* asObject;
        if constexpr (std::is_base_of_v<Object, C>)
            asObject = object;
        else
            asObject = dynamic_cast<const Object*>(object);
        if (asObject) {
            target = asObject->Id();
            bound = true;
        }
    }

    Thunk thunk = nullptr;
    ObjectId target;
    bool bound = false;
    alignas(std::max_align_t) unsigned char storage[STORAGE] = {};
};

using Callback = Delegate<>;

} // namespace platform
