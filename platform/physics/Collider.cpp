#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsWorld.h"

namespace platform {

Collider::Collider(const Collider& other)
    : Behaviour(other), isTrigger(other.isTrigger), center(other.center) {}

void Collider::OnEnable() {
    PhysicsWorld::Get().Add(*this);
}

void Collider::OnDisable() {
    // At shutdown the world may already be gone; it took its objects with it.
    if (PhysicsWorld* world = PhysicsWorld::Find())
        world->Remove(*this);
    else
        handle = 0;
}

void Collider::OnDestroy() {
    OnDisable();
}

} // namespace platform
