#include "platform/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace platform {

using namespace bullet_shapes;

namespace {
// How far apart a touching pair may drift before it counts as parted.
constexpr float STAY_DISTANCE = 0.02f;
} // namespace

// Reads the world's manifolds after a step: every pair of colliders that touches (distance <= 0,
// not just overlapping bounds) with a body on at least one side, in a stable order.
void PhysicsWorld::Impl::CollectPairs(bool stepped) {
    found.clear();
    const int manifolds = stepped ? dispatcher.getNumManifolds() : 0;
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btManifoldPoint* deepest = nullptr;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (!deepest || point.getDistance() < deepest->getDistance()) deepest = &point;
        }
        if (!deepest || deepest->getDistance() > STAY_DISTANCE) continue;
        const btCollisionObject* object0 = manifold->getBody0();
        const btCollisionObject* object1 = manifold->getBody1();
        if (!LayersMeet(object0, object1)) continue; // a layer changed after the pair formed
        Pair pair;
        pair.a = ColliderHandleOf(object0, deepest->m_index0);
        pair.b = ColliderHandleOf(object1, deepest->m_index1);
        const Entry* a = entries.Get(pair.a);
        const Entry* b = entries.Get(pair.b);
        if (!a || !b || (!a->body && !b->body) || a->body == b->body) continue;
        pair.trigger = a->trigger || b->trigger;
        if (!pair.trigger && !Dynamic(*a) && !Dynamic(*b)) continue; // nothing moves either way
        pair.orderA = a->creationIndex;
        pair.orderB = b->creationIndex;
        pair.point = FromBullet((deepest->getPositionWorldOnA() + deepest->getPositionWorldOnB()) * 0.5f);
        pair.normal = FromBullet(deepest->m_normalWorldOnB); // out of 1 towards 0
        pair.depth = deepest->getDistance();
        if (pair.orderB < pair.orderA) {
            std::swap(pair.a, pair.b);
            std::swap(pair.orderA, pair.orderB);
            pair.normal = -pair.normal;
        }
        // Touching begins at distance 0; a pair already touching lasts through the solver's small
        // rebounds, so a landing piece does not flicker in and out.
        if (pair.depth > 0 && !std::binary_search(touching.begin(), touching.end(), pair)) continue;
        found.push_back(pair);
    }
    std::sort(found.begin(), found.end(), [](const Pair& x, const Pair& y) {
        if (x < y || y < x) return x < y;
        return x.depth < y.depth; // the deepest of one pair's manifolds first
    });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const Pair& x, const Pair& y) { return x.SameColliders(y); }),
                found.end());

    // What began and what ended since the last step; both lists are sorted.
    begins.clear();
    ends.clear();
    size_t n = 0, o = 0;
    while (n < found.size() || o < touching.size()) {
        if (o == touching.size() || (n < found.size() && found[n] < touching[o])) {
            begins.push_back(found[n++]);
        } else if (n == found.size() || touching[o] < found[n]) {
            ends.push_back(touching[o++]);
        } else {
            ++n;
            ++o;
        }
    }
    std::swap(found, touching);
}

// A collider leaving the world takes its pairs with it, and nobody hears of their end.
void PhysicsWorld::Impl::DropPairs(Handle handle) {
    const auto involves = [handle](const Pair& pair) { return pair.a == handle || pair.b == handle; };
    touching.erase(std::remove_if(touching.begin(), touching.end(), involves), touching.end());
}

} // namespace platform
