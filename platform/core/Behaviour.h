#pragma once
// Behaviour: a component with an enabled flag that receives the engine's hooks.
// Only active, enabled behaviours receive hooks, and only the hooks their class overrides: a class
// without OnFrame is never called for it. Within a phase they run by ExecutionOrder, then by creation
// order. OnStart runs once, before the first of the other hooks that follow it.
#include "platform/core/Component.h"
#include "platform/core/Delegate.h"
#include "platform/core/Routine.h"

#include <cstdint>
#include <type_traits>

namespace platform {

class Collider;
struct Contact;

class Behaviour : public Component {
public:
    // The hooks a class can use, as bits of ComponentType::hooks.
    enum Hook : uint32_t {
        HOOK_START = 1u << 0,
        HOOK_PHYSICS_STEP = 1u << 1,
        HOOK_FRAME = 1u << 2,
        HOOK_LATE_FRAME = 1u << 3,
        HOOK_IK = 1u << 4,
        HOOK_TRIGGER_ENTER = 1u << 5,
        HOOK_TRIGGER_EXIT = 1u << 6,
        HOOK_CONTACT_ENTER = 1u << 7,
        HOOK_CONTACT_EXIT = 1u << 8,
    };
    bool UsesHook(Hook hook) const { return (Type().hooks & hook) != 0; }

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const;
    bool IsStarted() const { return started; }

    // Lower runs first within every phase; per class, read once when the component is added.
    virtual int ExecutionOrder() const { return 0; }

    // Routines: run up to the first wait inside StartRoutine; they end when this behaviour's object
    // is deactivated or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Delayed calls on game time; they outlive deactivation but not destruction.
    void Invoke(const Callback& callback, float seconds);
    void CancelInvokes();
    bool IsInvoking() const;

protected:
    Behaviour() = default;
    Behaviour(const Behaviour& other);

public:
    // The hooks. Only the engine calls them. Override them protected or private in game code; they are
    // public here only so the engine can tell at compile time which ones a class overrides.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnIK() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnContactEnter(Contact&) {}
    virtual void OnContactExit(Contact&) {}

private:
    friend class Scene;
    friend class Engine;
    friend class Scheduler;
    bool enabled = true;
    bool created = false;
    bool started = false;
    bool enableNotified = false; // OnEnable ran and OnDisable has not yet
    bool startQueued = false;
    bool pendingCreate = false;                                         // added inside an open batch
    bool registered = false;                                            // counted by the scene
    size_t dispatchIndex[4] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX}; // per hook list of the scene
    int order = 0;
    int routineCount = 0;
    int invokeCount = 0;
};

// A class overrides a hook when naming it through the class does not give Behaviour's own public
// declaration: either another class's member or one the caller cannot reach (a protected override).
#define PLATFORM_USES_HOOK(T, name, signature)                                                               \
    [] {                                                                                                     \
        if constexpr (requires { &T::name; })                                                                \
            return !std::is_same_v<decltype(&T::name), signature>;                                           \
        else                                                                                                 \
            return true;                                                                                     \
    }()

template <class T> constexpr uint32_t HooksOf() {
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
        return 0;
    } else {
        using Plain = void (Behaviour::*)();
        using OnCollider = void (Behaviour::*)(Collider&);
        using OnContact = void (Behaviour::*)(Contact&);
        uint32_t hooks = 0;
        if (PLATFORM_USES_HOOK(T, OnStart, Plain)) hooks |= Behaviour::HOOK_START;
        if (PLATFORM_USES_HOOK(T, OnPhysicsStep, Plain)) hooks |= Behaviour::HOOK_PHYSICS_STEP;
        if (PLATFORM_USES_HOOK(T, OnFrame, Plain)) hooks |= Behaviour::HOOK_FRAME;
        if (PLATFORM_USES_HOOK(T, OnLateFrame, Plain)) hooks |= Behaviour::HOOK_LATE_FRAME;
        if (PLATFORM_USES_HOOK(T, OnIK, Plain)) hooks |= Behaviour::HOOK_IK;
        if (PLATFORM_USES_HOOK(T, OnTriggerEnter, OnCollider)) hooks |= Behaviour::HOOK_TRIGGER_ENTER;
        if (PLATFORM_USES_HOOK(T, OnTriggerExit, OnCollider)) hooks |= Behaviour::HOOK_TRIGGER_EXIT;
        if (PLATFORM_USES_HOOK(T, OnContactEnter, OnContact)) hooks |= Behaviour::HOOK_CONTACT_ENTER;
        if (PLATFORM_USES_HOOK(T, OnContactExit, OnContact)) hooks |= Behaviour::HOOK_CONTACT_EXIT;
        return hooks;
    }
}
#undef PLATFORM_USES_HOOK

template <class T> const ComponentType& ComponentTypeOf() {
    static const ComponentType type{DemangledName(typeid(T).name()),
                                    [] {
                                        if constexpr (std::is_copy_constructible_v<T>)
                                            return &CloneComponent<T>;
                                        else
                                            return static_cast<CloneFunction>(nullptr);
                                    }(),
                                    NextComponentTypeIndex(), HooksOf<T>(), std::is_base_of_v<Behaviour, T>};
    return type;
}

} // namespace platform
