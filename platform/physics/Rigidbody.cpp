/*
 * Holds a body's physics settings and velocities and passes changes on to the physics world while
 * the body has an entry there. Values are stored here first, so they can also be set outside the
 * world. Mass, kinematic, gravity and constraint changes go through Changed, and setting the same
 * value again does nothing; velocities have a world call of their own.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>

namespace platform {

Rigidbody::Rigidbody(const Rigidbody& other)
    : Behaviour(other), mass(other.mass), velocity(other.velocity), angularVelocity(other.angularVelocity),
      kinematic(other.kinematic), gravity(other.gravity), constraints(other.constraints) {}

void Rigidbody::SetMass(float kilograms) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(kilograms > 0) || !std::isfinite(kilograms)) {
        Log::Error("Rigidbody.SetMass: the mass must be above 0 kg; kept " + std::to_string(mass), this);
        return;
    }
    if (mass == kilograms) return;
    mass = kilograms;
    Changed();
}

void Rigidbody::SetVelocity(const Vector3& metresPerSecond) {
    velocity = metresPerSecond;
    if (PhysicsWorld* world = handle ? PhysicsWorld::Find() : nullptr) world->SetBodyVelocity(*this);
}

void Rigidbody::SetAngularVelocity(const Vector3& degreesPerSecond) {
    angularVelocity = degreesPerSecond;
    if (constraints & FREEZE_ROTATION_X) angularVelocity.x = 0;
    if (constraints & FREEZE_ROTATION_Y) angularVelocity.y = 0;
    if (constraints & FREEZE_ROTATION_Z) angularVelocity.z = 0;
    if (PhysicsWorld* world = handle ? PhysicsWorld::Find() : nullptr) world->SetBodyVelocity(*this);
}

void Rigidbody::SetKinematic(bool value) {
    if (kinematic == value) return;
    kinematic = value;
    Changed();
}

void Rigidbody::SetUseGravity(bool value) {
    if (gravity == value) return;
    gravity = value;
    Changed();
}

void Rigidbody::SetConstraints(uint8_t value) {
    value &= FREEZE_ROTATION;
    if (constraints == value) return;
    // Must be stored before SetAngularVelocity runs, which reads the new bits to choose the axes
    // to zero.
    constraints = value;
    SetAngularVelocity(angularVelocity); // clears the frozen axes
    Changed();
}

// The two instant modes change the stored velocity, so they work outside the world too. With mass
// 2, an impulse of 10 adds 5 m/s, and an acceleration of 3 is passed on as 6 N.
void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    if (mode == ForceMode::VelocityChange) {
        if (!kinematic) SetVelocity(velocity + force);
        return;
    }
    if (mode == ForceMode::Impulse) {
        if (!kinematic) SetVelocity(velocity + force / mass);
        return;
    }
    if (PhysicsWorld* world = handle ? PhysicsWorld::Find() : nullptr)
        world->AddBodyForce(*this, mode == ForceMode::Acceleration ? force * mass : force);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    // Outside the world only VelocityChange has an effect, since it needs nothing but the stored
    // rate.
    if (PhysicsWorld* world = handle ? PhysicsWorld::Find() : nullptr)
        world->AddBodyTorque(*this, torque, mode);
    else if (!kinematic && mode == ForceMode::VelocityChange)
        SetAngularVelocity(angularVelocity + torque);
}

bool Rigidbody::IsSleeping() const {
    PhysicsWorld* world = handle ? PhysicsWorld::Find() : nullptr;
    return world && world->IsBodySleeping(*this);
}

void Rigidbody::Changed() {
    if (PhysicsWorld* world = handle ? PhysicsWorld::Find() : nullptr) world->BodyChanged(*this);
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Get().AddBody(*this);
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Find())
        world->RemoveBody(*this);
    else
        handle = {};
}

void Rigidbody::OnDestroy() {
    OnDisable();
}

} // namespace platform
