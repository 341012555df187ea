/*
 * Passes a behaviour's requests on to the running engine: enabled changes go to the scene,
 * routines and delayed calls to the scheduler.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"

namespace platform {

// Only the enabled flag is copied. The lifecycle flags, dispatch slots and counts keep their
// defaults, so a copy does not pass for already created or started.
Behaviour::Behaviour(const Behaviour& other) : Component(other), enabled(other.enabled) {}

void Behaviour::SetEnabled(bool value) {
    if (enabled == value) return;
    enabled = value;
    Engine::Current().GetScene().EnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
    return enableNotified;
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    return Engine::Current().GetScheduler().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle handle) {
    Engine::Current().GetScheduler().Stop(handle);
}

void Behaviour::StopAllRoutines() {
    // With nothing running, the engine is not touched at all.
    if (routineCount > 0) Engine::Current().GetScheduler().StopAllOf(*this);
}

void Behaviour::Invoke(const Callback& callback, float seconds) {
    Engine::Current().GetScheduler().AddInvoke(*this, callback, seconds);
}

void Behaviour::CancelInvokes() {
    if (invokeCount > 0) Engine::Current().GetScheduler().CancelInvokesOf(*this);
}

bool Behaviour::IsInvoking() const {
    return invokeCount > 0;
}

} // namespace platform
