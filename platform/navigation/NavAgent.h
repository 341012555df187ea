#pragma once
// NavAgent: walks its object over the navigation mesh. Every enabled agent on an active object is one
// agent of the engine's crowd, which moves them all in the Navigation phase (after the frame hooks),
// steering around each other and writing each transform's position (y on the mesh) once per frame.
// Moving the transform yourself places the agent there (on the nearest point of the mesh).
// Arrival: an agent stops when it is within `stoppingDistance` of its destination (it brakes early so
// that it comes to rest there), and also when it touches an agent that already stopped for nearly the
// same destination and stands nearer to it: a crowd sent to one point settles in a ring of contacts
// instead of pushing into it. A stopped agent walks again when its destination moves, when it is
// pushed away from where it stopped, or when the agent it was stopped by has gone.
// Avoidance: an agent gives way only to agents of equal or more important priority (lower numbers);
// an agent that has stopped, or that meets only less important ones, does no avoidance sampling.
// Hordes: once many agents share one destination (NavigationSystem::SetHordeSize) they follow one
// shared way there instead of a path each, with the same arrival and avoidance rules.
// Units: metres, seconds.
#include "platform/core/Behaviour.h"
#include "platform/core/SlotPool.h"
#include "platform/math/Vector3.h"

#include <cstdint>

namespace platform {

class NavAgent : public Behaviour {
public:
    enum class Avoidance : uint8_t { None, Low, Medium, Good, High }; // sampling effort while moving

    NavAgent() = default;
    NavAgent(const NavAgent& other); // the settings and destination; the copy joins the crowd itself

    float speed = 3.5f;         // m/s, the top speed
    float acceleration = 8;     // m/s², also how hard it brakes
    float radius = 0.5f;        // m
    float height = 2;           // m
    float stoppingDistance = 0; // m, from the destination
    int avoidancePriority = 50; // 0..99, 0 most important
    Avoidance avoidance = Avoidance::Medium;
    bool isStopped = false;     // brakes and holds where it is; the destination is kept
    bool updateRotation = true; // turns the transform (about y) to face where it walks

    // Walk to the point of the mesh nearest to `target` (within a few metres). A target equal to the
    // last one (within a centimetre) changes nothing. False, with the destination unchanged, when no
    // mesh is built or no mesh lies near the target.
    bool SetDestination(const Vector3& target);
    void ResetPath(); // forget the destination and brake
    const Vector3& Destination() const { return destination; }
    bool HasPath() const;               // has a destination it walks to or holds at
    bool HasArrived() const;            // stopped for its destination (at it, or against those who are)
    Vector3 Velocity() const;           // m/s; zero off the mesh
    float RemainingDistance() const;    // m along the path still to walk; 0 once stopped; 0 with no path
    bool IsOnNavMesh() const;           // placed on the mesh in use
    void Warp(const Vector3& position); // place it there now (nearest point of the mesh), speed kept 0

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class NavigationSystem;
    Vector3 destination;
    bool hasDestination = false;
    Handle handle; // the system's entry; none while outside the crowd
};

} // namespace platform
