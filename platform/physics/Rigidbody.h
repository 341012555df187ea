#pragma once
// Rigidbody: makes its object move under physics. Every collider on it or under it (up to the next
// body down the tree) joins its shape; a collider with no body above it stays static.
// A dynamic body is moved by the world each physics step, and its transform is written once per
// step; moving its transform yourself teleports it. A dynamic body carrying only triggers is not
// simulated: it moves by its velocity (and gravity) and pushes nothing. A kinematic body is moved by
// its transform only and pushes dynamic bodies out of its way.
// Units: kilograms, metres, seconds; angles in degrees (angular velocity in degrees per second).
#include "platform/core/Behaviour.h"
#include "platform/core/SlotPool.h"
#include "platform/math/Vector3.h"

#include <cstdint>

namespace platform {

class Rigidbody : public Behaviour {
public:
    // How AddForce and AddTorque read their vector.
    enum class ForceMode : uint8_t {
        Force,          // newtons (N·m for torque), spread over the next step
        Acceleration,   // m/s² (degrees/s² for torque) over the next step, whatever the mass
        Impulse,        // N·s at once: the velocity changes by impulse / mass
        VelocityChange, // m/s (degrees/s for torque) added to the velocity at once, whatever the mass
    };
    // Rotation about a world axis that the solver leaves alone.
    enum Constraint : uint8_t {
        FREEZE_NONE = 0,
        FREEZE_ROTATION_X = 1u << 0,
        FREEZE_ROTATION_Y = 1u << 1,
        FREEZE_ROTATION_Z = 1u << 2,
        FREEZE_ROTATION = FREEZE_ROTATION_X | FREEZE_ROTATION_Y | FREEZE_ROTATION_Z,
    };

    Rigidbody() = default;
    Rigidbody(const Rigidbody& other); // the settings and velocities; the copy joins the world itself

    float Mass() const { return mass; } // kg
    void SetMass(float kilograms);      // above 0; anything else is reported and ignored
    // m/s, world axes. For a dynamic body it is read back after each step.
    const Vector3& Velocity() const { return velocity; }
    void SetVelocity(const Vector3& metresPerSecond);
    // degrees/s about the world axes. Frozen axes read 0.
    const Vector3& AngularVelocity() const { return angularVelocity; }
    void SetAngularVelocity(const Vector3& degreesPerSecond);

    bool IsKinematic() const { return kinematic; }
    void SetKinematic(bool value);
    bool UseGravity() const { return gravity; } // 9.81 m/s² down while set
    void SetUseGravity(bool value);
    uint8_t Constraints() const { return constraints; } // Constraint bits
    void SetConstraints(uint8_t value);

    // Force along world axes, read as the mode says. A kinematic body ignores them.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Torque about world axes, read as the mode says (degrees for the rate modes).
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);

    bool IsInWorld() const { return static_cast<bool>(handle); }
    bool IsSleeping() const; // at rest, so the world neither steps nor writes it

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsWorld;
    void Changed(); // a setting Bullet holds changed

    float mass = 1;
    Vector3 velocity;
    Vector3 angularVelocity;
    bool kinematic = false;
    bool gravity = true;
    uint8_t constraints = FREEZE_NONE;
    Handle handle; // the world's body entry; none when outside it
};

} // namespace platform
