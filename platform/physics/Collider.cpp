#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"

namespace platform {

Collider::Collider(const Collider& other) : Behaviour(other), trigger(other.trigger), center(other.center) {}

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
    OnDisable();
}

} // namespace platform
