#pragma once
// Collider: the base of every collision shape on a scene object. While it is active and enabled its
// shape is part of the engine's PhysicsWorld; disabling, deactivating or destroying it takes the shape
// out at once. The shape follows the object's world placement (position, rotation and scale): a move
// reaches the world before the next query or physics step, and so does a change made through the
// setters (centre, trigger flag, and each shape's own size). The layer is the object's layer, read live.
// A trigger is seen by queries (unless a query leaves triggers out) and never pushes anything.
// On or under a Rigidbody (the nearest one up the parents) a solid collider is part of that body's
// shape and a trigger is carried along with it; without a body it is static. Trigger and contact
// hooks reach the behaviours of its object (and of its body's object) when a body is on either side.
#include "platform/core/Behaviour.h"
#include "platform/core/SlotPool.h"
#include "platform/math/Vector3.h"

#include <cstdint>

namespace platform {

class Mesh;

class Collider : public Behaviour {
public:
    bool IsTrigger() const { return trigger; }
    void SetTrigger(bool value);
    const Vector3& Center() const { return center; } // the shape's middle in the object's own axes
    void SetCenter(const Vector3& value);            // scaled with the object

    // The shape in world units, scale applied; what the physics world builds from.
    struct WorldShape {
        enum class Kind : uint8_t { Box, Sphere, Capsule, Mesh };
        Kind kind = Kind::Box;
        Vector3 halfExtents;        // box; for a mesh, the object's scale
        float radius = 0;           // sphere, capsule
        float height = 0;           // capsule: end to end, caps included (never below 2 × radius)
        const Mesh* mesh = nullptr; // mesh: its triangles, read while the shape is built
        uint64_t meshStamp = 0;     // mesh: changes whenever the triangles may have changed
        bool operator==(const WorldShape&) const = default;
    };
    virtual WorldShape ComputeWorldShape(const Vector3& lossyScale) const = 0;

    bool IsInWorld() const { return static_cast<bool>(handle); } // registered with the physics world now

protected:
    Collider() = default;
    Collider(const Collider& other); // the settings; a copy joins the world when it is enabled itself

    // Every setter of a shape's size calls it, so the world rebuilds the shape before it is next used.
    void ShapeChanged();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    bool trigger = false;
    Vector3 center;
    Handle handle; // the world's entry; none when outside it
};

} // namespace platform
