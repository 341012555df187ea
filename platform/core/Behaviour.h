#pragma once
// Behaviour: a component with an enabled flag that receives the engine's hooks.
// Only active, enabled behaviours receive hooks; within a phase they run by ExecutionOrder, then by
// creation order. OnStart runs once, before the first of the other hooks that follow it.
#include "platform/core/Component.h"
#include "platform/core/Delegate.h"
#include "platform/core/Routine.h"

#include <cstdint>

namespace platform {

class Collider;
struct Contact;

class Behaviour : public Component {
public:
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
    friend class HookDispatch;
    friend class Scheduler;
    bool enabled = true;
    bool created = false;
    bool started = false;
    bool enableNotified = false; // OnEnable ran and OnDisable has not yet
    bool startQueued = false;
    bool pendingCreate = false; // added inside an open batch
    size_t dispatchIndex = SIZE_MAX;
    int order = 0;
    int routineCount = 0;
    int invokeCount = 0;
};

} // namespace platform
