/*
 * Holds the settings all shapes share and ties a collider's stay in the physics world to its
 * enable and disable hooks. Setters store the value and, while the collider has a handle, have the
 * world queue it; the rebuild waits for the world's next sync. Without a handle nothing is queued,
 * since joining reads the current values anyway.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

namespace {
bool Close(float a, float b) {
    // The tolerance is absolute up to 1 and relative above: at 100 it is 0.0004. It absorbs
    // rounding in a scale read back from a matrix, which would otherwise rebuild the shape.
    return std::abs(a - b) <= 4e-6f * std::max(1.0f, std::max(std::abs(a), std::abs(b)));
}
} // namespace

bool Collider::WorldShape::SameAs(const WorldShape& other) const {
    return kind == other.kind && Close(halfExtents.x, other.halfExtents.x) &&
           Close(halfExtents.y, other.halfExtents.y) && Close(halfExtents.z, other.halfExtents.z) &&
           Close(radius, other.radius) && Close(height, other.height) && mesh == other.mesh &&
           meshStamp == other.meshStamp;
}

// The handle is not copied, as it names the original's entry in the world.
Collider::Collider(const Collider& other)
    : Behaviour(other), trigger(other.trigger), center(other.center), friction(other.friction) {}

void Collider::SetTrigger(bool value) {
    if (trigger == value) return;
    trigger = value;
    ShapeChanged();
}

void Collider::SetCenter(const Vector3& value) {
    if (center == value) return;
    center = value;
    ShapeChanged();
}

void Collider::SetFriction(float value) {
    // Negated so that NaN is refused too.
    if (!(value >= 0)) {
        Log::Error("Collider friction must be 0 or more, not " + std::to_string(value), &GetSceneObject());
        return;
    }
    if (friction == value) return;
    friction = value;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (!handle) return; // read when it joins the world
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->ColliderChanged(*this);
}

void Collider::OnEnable() {
    PhysicsWorld::Get().Add(*this);
}

void Collider::OnDisable() {
    // At shutdown the world may already be gone; it took its objects with it.
    if (PhysicsWorld* world = PhysicsWorld::Find())
        world->Remove(*this);
    else
        handle = {};
}

void Collider::OnDestroy() {
    // After an earlier OnDisable the handle is already empty, so this finds no entry to release.
    OnDisable();
}

} // namespace platform
