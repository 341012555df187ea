/*
 * Answers ray and ball queries against the Bullet world and turns the results back into colliders.
 * Both queries first push queued placements, then run a Bullet test whose callback filters by
 * layer and trigger and keeps handles, which are resolved to colliders at the end. A ray keeps one
 * best hit; a ball gathers a list, which is then sorted. Ball queries share one query shape,
 * object and scratch list in Impl, so one must finish before the next starts.
 */
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/Transform.h"
#include "platform/physics/RaycastHit.h"

#include <algorithm>
#include <cmath>

namespace platform {

using namespace bullet_shapes;

namespace {
// Rays longer than this are cut here: Bullet works in single precision.
constexpr float MAX_RAY_LENGTH = 1e6f;
// Hits this close along a ray count as equally near, and the older collider wins.
constexpr float TIE_DISTANCE = 1e-4f;
} // namespace

// Keeps the nearest accepted hit, and the collider created first among those within the tie
// distance.
struct PhysicsWorld::Impl::NearestRayCallback final : btCollisionWorld::RayResultCallback {
    const Impl& impl;
    int layerMask;
    bool hitTriggers;
    float tieFraction;
    // Beyond any real fraction (0 to 1), so the first accepted hit counts as nearer.
    float bestFraction = 2;
    uint64_t bestOrder = 0;
    Handle hitEntry;
    int triangle = -1;
    btVector3 normal{0, 0, 0};

    NearestRayCallback(const Impl& impl, int layerMask, bool hitTriggers, float tieFraction)
        : impl(impl), layerMask(layerMask), hitTriggers(hitTriggers), tieFraction(tieFraction) {}

    // A coarse test on the whole Bullet object. A body's object can stand for several colliders,
    // so addSingleResult tests the one actually hit again.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask,
                            hitTriggers);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const btCollisionObject* object = result.m_collisionObject;
        const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        const Entry* entry = impl.EntryOf(object, child);
        // Returning the limit unchanged lets the ray go on past a refused collider to whatever
        // lies behind it.
        if (!impl.Accepts(entry, layerMask, hitTriggers)) return m_closestHitFraction;
        const float fraction = result.m_hitFraction;
        const uint64_t order = entry->creationIndex;
        // On a ray 10 long the tie is 0.00001. After a hit at 0.5 with order 7, one at 0.500005
        // with order 3 is not nearer but tied and older, so it wins; at 0.4 it would win whatever
        // its order.
        const bool nearer = fraction < bestFraction - tieFraction;
        const bool tiedButOlder = !nearer && fraction <= bestFraction + tieFraction && order < bestOrder;
        if (m_collisionObject && !nearer && !tiedButOlder) return m_closestHitFraction;
        bestFraction = fraction;
        bestOrder = order;
        m_collisionObject = object;
        hitEntry = impl.ColliderHandleOf(object, child);
        // A body's parts are told by their child index; a mesh's by the triangle's.
        const bool triangles = object->getUserIndex3() != BODY_MARK &&
                               object->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
        triangle = triangles ? child : -1;
        normal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Bullet only offers hits nearer than this; leave room for ties.
        m_closestHitFraction = std::min(1.0f, bestFraction + tieFraction);
        return m_closestHitFraction;
    }
};

// Gathers each accepted collider once, however many contact points Bullet reports for it.
struct PhysicsWorld::Impl::OverlapCallback final : btCollisionWorld::ContactResultCallback {
    const Impl& impl;
    const btCollisionObject* query;
    int layerMask;
    bool hitTriggers;
    float radius;
    std::vector<std::pair<Handle, float>>& found; // entry, distance from the centre to the surface

    OverlapCallback(const Impl& impl, const btCollisionObject* query, int layerMask, bool hitTriggers,
                    float radius, std::vector<std::pair<Handle, float>>& found)
        : impl(impl), query(query), layerMask(layerMask), hitTriggers(hitTriggers), radius(radius),
          found(found) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask,
                            hitTriggers);
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                             const btCollisionObjectWrapper* b, int, int indexB) override {
        // Points within the shapes' margins come too; only touching or overlapping counts.
        if (point.getDistance() > 0) return 0;
        // Bullet may hand over the query ball on either side, so the other object and its child
        // index are picked to match.
        const bool queryIsA = a->getCollisionObject() == query;
        const btCollisionObject* other = queryIsA ? b->getCollisionObject() : a->getCollisionObject();
        const Handle handle = impl.ColliderHandleOf(other, queryIsA ? indexB : indexA);
        if (!impl.Accepts(impl.entries.Get(handle), layerMask, hitTriggers)) return 0;
        // The distance is negative by the depth of the overlap: with radius 2, a point at -0.5
        // puts the surface 1.5 from the centre, and one at -3 is clamped to 0.
        const float surface = std::max(0.0f, radius + point.getDistance());
        for (auto& [known, distance] : found)
            if (known == handle) {
                // Several points of one collider, such as a mesh's triangles, leave only the
                // nearest surface.
                distance = std::min(distance, surface);
                return 0;
            }
        found.emplace_back(handle, surface);
        return 0;
    }
};

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers,
                           RaycastHit& hit) {
    // Emptied before any early return, so a miss never leaves an older hit behind.
    hit = RaycastHit{};
    if (std::isnan(maxDistance) || maxDistance <= 0 || layerMask == 0) return false;
    const Vector3 direction = ray.direction.Normalized();
    if (direction == Vector3::Zero()) return false;
    // An infinite distance becomes 1e6 here, which keeps the end point and the fractions finite.
    const float length = std::min(maxDistance, MAX_RAY_LENGTH);
    // Must come before the test, or colliders moved since the last sync would be hit at their old
    // places. It may also release entries, so handles are taken only afterwards.
    impl->PushChanges();

    const btVector3 from = ToBullet(ray.origin);
    const btVector3 to = ToBullet(ray.origin + direction * length);
    // Bullet compares fractions of the ray, so the tie distance is divided by its length.
    Impl::NearestRayCallback callback(*impl, layerMask, hitTriggers, TIE_DISTANCE / length);
    impl->world.rayTest(from, to, callback);
    if (!callback.m_collisionObject) return false;

    const Impl::Entry* entry = impl->entries.Get(callback.hitEntry);
    Collider* collider = entry ? impl->Live(*entry) : nullptr;
    if (!collider) return false;
    // A fraction of the cut length, not of maxDistance: 0.25 on a ray 40 long gives 10.
    hit.distance = callback.bestFraction * length;
    hit.point = ray.origin + direction * hit.distance;
    hit.normal = FromBullet(callback.normal).Normalized();
    hit.collider = collider;
    hit.triangleIndex = callback.triangle;
    hit.transform = &collider->GetTransform();
    return true;
}

int PhysicsWorld::OverlapSphere(Vector3 centre, float radius, int layerMask, bool hitTriggers,
                                std::vector<Collider*>& out) {
    out.clear();
    // Written as a negation so that NaN is refused along with negative radii; a radius of 0 still
    // tests the point.
    if (!(radius >= 0) || layerMask == 0) return 0;
    impl->PushChanges();

    impl->queryShape.setUnscaledRadius(radius);
    impl->queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(centre)));
    // A list kept between calls, so its storage is reused.
    std::vector<std::pair<Handle, float>>& found = impl->overlapScratch;
    found.clear();
    Impl::OverlapCallback callback(*impl, &impl->queryObject, layerMask, hitTriggers, radius, found);
    impl->world.contactTest(&impl->queryObject, callback);

    // Distances are compared exactly: a tolerance, as rays use, would not give std::sort a
    // consistent order. Equal ones, such as several colliders holding the centre at 0, fall back
    // to creation order.
    std::sort(found.begin(), found.end(), [this](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second < b.second;
        return impl->entries.Get(a.first)->creationIndex < impl->entries.Get(b.first)->creationIndex;
    });
    for (const auto& [handle, distance] : found)
        if (Collider* collider = impl->Live(*impl->entries.Get(handle))) out.push_back(collider);
    return static_cast<int>(out.size());
}

} // namespace platform
