#pragma once
// Collider: the base of every collision shape on a scene object. While it is active and enabled its
// shape is part of the engine's PhysicsWorld (made on first use); disabling, deactivating or destroying
// it takes the shape out at once. The shape follows the object's world placement (position, rotation and
// scale) at every physics step and before every query. The layer is the object's layer, read live.
// A trigger is seen by queries (unless a query leaves triggers out) and never pushes anything.
#include "platform/core/Behaviour.h"
#include "platform/math/Vector3.h"

#include <cstdint>

namespace platform {

class Collider : public Behaviour {
public:
    bool isTrigger = false;
    Vector3 center; // the shape's middle in the object's own axes, scaled with it

    // The shape in world units, scale applied; what the physics world builds from.
    struct WorldShape {
        enum class Kind : uint8_t { Box, Sphere, Capsule };
        Kind kind = Kind::Box;
        Vector3 halfExtents; // box
        float radius = 0;    // sphere, capsule
        float height = 0;    // capsule: end to end, caps included (never below 2 × radius)
        bool operator==(const WorldShape&) const = default;
    };
    virtual WorldShape ComputeWorldShape(const Vector3& lossyScale) const = 0;

    bool IsInWorld() const { return handle != 0; } // registered with the physics world right now

protected:
    Collider() = default;
    Collider(const Collider& other); // the settings; a copy joins the world when it is enabled itself

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    uint64_t handle = 0; // slot and generation in the world; 0 when outside it
};

} // namespace platform
