/*
 * Passes an agent's calls on to the NavigationSystem, which is looked up anew each time; with none
 * running the queries return false or zero. Enabling joins the crowd and fills `handle`, disabling
 * leaves it and clears `handle`. The destination lives on the agent itself, so it outlasts a
 * disable and can be taken up again on the next enable.
 */
#include "platform/navigation/NavAgent.h"

#include "platform/core/Log.h"
#include "platform/navigation/NavigationSystem.h"

namespace platform {

// `handle` is left out: it names the original's entry, and the copy gets its own when it is
// enabled.
NavAgent::NavAgent(const NavAgent& other)
    : Behaviour(other), speed(other.speed), acceleration(other.acceleration), radius(other.radius),
      height(other.height), stoppingDistance(other.stoppingDistance),
      avoidancePriority(other.avoidancePriority), avoidance(other.avoidance), isStopped(other.isStopped),
      updateRotation(other.updateRotation), destination(other.destination),
      hasDestination(other.hasDestination) {}

bool NavAgent::SetDestination(const Vector3& target) {
    NavigationSystem* system = NavigationSystem::Find();
    if (!system || !system->HasMesh()) {
        Log::Warning("NavAgent.SetDestination: no navigation mesh is built", this);
        return false;
    }
    return system->RequestDestination(*this, target);
}

void NavAgent::ResetPath() {
    // Cleared here because the system resets only its own entry, and a disabled agent has none.
    hasDestination = false;
    if (NavigationSystem* system = NavigationSystem::Find()) system->ResetPath(*this);
}

bool NavAgent::HasPath() const {
    return hasDestination && IsOnNavMesh();
}

bool NavAgent::HasArrived() const {
    const NavigationSystem* system = NavigationSystem::Find();
    return system && system->HasArrived(*this);
}

Vector3 NavAgent::Velocity() const {
    const NavigationSystem* system = NavigationSystem::Find();
    return system ? system->VelocityOf(*this) : Vector3{};
}

float NavAgent::RemainingDistance() const {
    const NavigationSystem* system = NavigationSystem::Find();
    // 0 also stands for no path or no place on the mesh, so test arrival with HasArrived().
    return system ? system->RemainingDistanceOf(*this) : 0;
}

bool NavAgent::IsOnNavMesh() const {
    const NavigationSystem* system = NavigationSystem::Find();
    return system && system->IsPlaced(*this);
}

void NavAgent::Warp(const Vector3& position) {
    if (NavigationSystem* system = NavigationSystem::Find(); system && handle)
        system->Warp(*this, position);
    else
        Log::Warning("NavAgent.Warp: the agent is not in the crowd (disabled, or no engine)", this);
}

void NavAgent::OnEnable() {
    if (NavigationSystem* system = NavigationSystem::Find())
        system->Add(*this);
    else
        Log::Warning("NavAgent: no navigation system runs; this agent will not move", this);
}

void NavAgent::OnDisable() {
    if (NavigationSystem* system = NavigationSystem::Find())
        system->Remove(*this);
    else
        handle = {};
}

void NavAgent::OnDestroy() {
    // After an earlier OnDisable() this finds no entry and just clears the handle again.
    OnDisable();
}

} // namespace platform
