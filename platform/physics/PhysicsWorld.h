#pragma once
// PhysicsWorld: the engine's collision world (Bullet behind it). One exists per Engine, made when the
// engine starts, and gone with the engine.
// Colliders and rigid bodies add and remove themselves; the world owns every collision object it builds for
// them and refers to a collider only through its id, so a collider that vanished is never touched. Bullet is
// told only what changed: the world watches the transforms of its colliders, and moves and setter changes
// since the last sync are pushed in before each query and each physics step, so a collider moved this frame
// is found where it now is while a still world costs nothing to keep. It also holds the names of the layers
// (LayerMask::SetName), so they last as long as the engine.
#include "platform/core/Engine.h"
#include "platform/math/Ray.h"
#include "platform/math/Vector3.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Rigidbody.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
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
    // Called by rigid bodies from their enable and disable hooks; repeated calls do nothing.
    void AddBody(Rigidbody& rigidbody);
    void RemoveBody(Rigidbody& rigidbody);

    // The nearest surface along the ray within maxDistance on the mask's layers; equally near hits go
    // to the collider created first. A miss leaves `hit` empty.
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers, RaycastHit& hit);
    // Every collider touching or inside the ball, nearest surface first (0 for those holding the
    // centre), then by creation order. Replaces out's contents; returns their count.
    int OverlapSphere(Vector3 centre, float radius, int layerMask, bool hitTriggers,
                      std::vector<Collider*>& out);

    // The layer collision matrix: every pair of layers meets until told otherwise. Ignored layers never
    // push each other and raise no trigger or contact hooks; queries still see both. A body collides
    // as its own object's layer, for every collider it holds. Out-of-range layers are reported (false).
    bool IgnoreLayerCollision(int a, int b, bool ignore);
    bool LayersCollide(int a, int b) const;

    // Pushes what changed since the last sync into Bullet now; queries and steps do it themselves.
    void SyncColliders();

    // The work of every sync since the world began; a still world adds nothing. For tests and benches.
    struct SyncCounts {
        size_t synced = 0;     // colliders whose placement and settings were read and compared
        size_t placements = 0; // shape positions and rotations written to Bullet
        size_t shapes = 0;     // shapes built
    };
    const SyncCounts& Counts() const;

    void RunPhase(FramePhase phase, const Clock& clock) override; // the physics step

private:
    friend class Collider;
    friend class LayerMask;
    friend class Rigidbody;
    void ColliderChanged(Collider& collider); // a setter changed its shape or trigger flag
    void BodyChanged(Rigidbody& rigidbody);   // mass, kinematic, gravity or constraints
    void SetBodyVelocity(Rigidbody& rigidbody);
    void AddBodyForce(Rigidbody& rigidbody, const Vector3& newtons);
    void AddBodyTorque(Rigidbody& rigidbody, const Vector3& torque, Rigidbody::ForceMode mode);
    bool IsBodySleeping(const Rigidbody& rigidbody) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
    std::array<std::string, LayerMask::LAYER_COUNT> layerNames; // "" for an unnamed layer
};

} // namespace platform
