#pragma once
// PhysicsWorld: the engine's collision world (Bullet behind it). One exists per Engine, made when the
// engine starts, and gone with the engine.
// Colliders add and remove themselves; the world owns every collision object it builds for them and
// refers to a collider only through its id, so a collider that vanished is never touched.
// Each physics step brings every shape to its object's placement and steps the world; every query
// does the same first, so a collider moved this frame is found where it now is.
// Later: rigid bodies join the same world and their trigger and contact callbacks run in PhysicsStep.
#include "platform/core/Engine.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

class Collider;
struct RaycastHit;

class PhysicsWorld final : public EngineSystem {
public:
    static constexpr BuiltInSystem BUILT_IN = BuiltInSystem::Physics;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& Get();  // the running engine's
    static PhysicsWorld* Find(); // none when no engine runs

    // Called by colliders from their enable and disable hooks; repeated calls do nothing.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    size_t ColliderCount() const; // colliders in the world now

    // The nearest surface along the ray within maxDistance on the mask's layers; equally near hits go
    // to the collider created first. A miss leaves `hit` empty.
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers, RaycastHit& hit);
    // Every collider touching or inside the ball, nearest surface first (0 for those holding the
    // centre), then by creation order. Replaces out's contents; returns their count.
    int OverlapSphere(Vector3 centre, float radius, int layerMask, bool hitTriggers,
                      std::vector<Collider*>& out);

    void SyncColliders(); // every shape to its object's world placement, size and layer

    void RunPhase(FramePhase phase, const Clock& clock) override; // the physics step

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace platform
