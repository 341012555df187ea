/*
 * Forwards game code's queries to the running engine's PhysicsWorld, which pushes pending collider
 * changes into Bullet before it searches. Queries use Find and come back empty when there is no
 * world; changing the layer matrix uses Get, so it needs a running engine.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"

namespace platform {

bool Physics::Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit& hit, bool hitTriggers) {
    PhysicsWorld* world = PhysicsWorld::Find();
    if (!world) {
        // Emptied here too, so a caller reusing `hit` never sees an earlier result.
        hit = RaycastHit{};
        return false;
    }
    return world->Raycast(ray, maxDistance, layerMask, hitTriggers, hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, RaycastHit& hit,
                      bool hitTriggers) {
    return Raycast(Ray(origin, direction), maxDistance, layerMask, hit, hitTriggers);
}

int Physics::OverlapSphere(Vector3 centre, float radius, int layerMask, std::vector<Collider*>& out,
                           bool hitTriggers) {
    PhysicsWorld* world = PhysicsWorld::Find();
    if (!world) {
        out.clear();
        return 0;
    }
    return world->OverlapSphere(centre, radius, layerMask, hitTriggers, out);
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    PhysicsWorld::Get().IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    const PhysicsWorld* world = PhysicsWorld::Find();
    // A layer outside 0..31 reads as ignored, because LayersCollide is false for it; without a
    // world no pair does.
    return world && !world->LayersCollide(a, b);
}

} // namespace platform
