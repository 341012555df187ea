#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RaycastHit.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Bullet's box keeps its margin inside the extents only while the box is thicker than the margin.
constexpr float BOX_MARGIN = 0.04f;
// Rays longer than this are cut here: Bullet works in single precision.
constexpr float MAX_RAY_LENGTH = 1e6f;
// Hits this close along a ray count as equally near, and the older collider wins.
constexpr float TIE_DISTANCE = 1e-4f;

btVector3 ToBullet(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 FromBullet(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBullet(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}

uint64_t MakeHandle(uint32_t slot, uint32_t generation) {
    return (static_cast<uint64_t>(generation) << 32) | (static_cast<uint64_t>(slot) + 1);
}
uint32_t HandleSlot(uint64_t handle) {
    return static_cast<uint32_t>(handle & 0xffffffffu) - 1;
}
uint32_t HandleGeneration(uint64_t handle) {
    return static_cast<uint32_t>(handle >> 32);
}

std::unique_ptr<btCollisionShape> BuildShape(const Collider::WorldShape& shape) {
    switch (shape.kind) {
    case Collider::WorldShape::Kind::Sphere:
        return std::make_unique<btSphereShape>(shape.radius);
    case Collider::WorldShape::Kind::Capsule:
        return std::make_unique<btCapsuleShape>(shape.radius,
                                                std::max(0.0f, shape.height - 2 * shape.radius));
    case Collider::WorldShape::Kind::Box:
        break;
    }
    auto box = std::make_unique<btBoxShape>(ToBullet(shape.halfExtents));
    const Vector3& h = shape.halfExtents;
    box->setMargin(std::min({BOX_MARGIN, h.x, h.y, h.z}));
    return box;
}

} // namespace

struct PhysicsWorld::Impl {
    struct Entry {
        Collider* collider = nullptr; // trusted only while Object::Find(colliderId) still returns it
        ObjectId colliderId;
        uint64_t creationIndex = 0;
        uint32_t generation = 1;
        bool used = false;
        Collider::WorldShape shape;
        Matrix4x4 matrix; // the object's placement as last seen
        Vector3 center;
        Vector3 scale;
        Vector3 position; // of the shape's middle
        Quaternion rotation;
        bool placed = false;
        int layer = 0;
        bool trigger = false;
        std::unique_ptr<btCollisionShape> btShape;
        std::unique_ptr<btCollisionObject> object;
    };

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<Entry> entries; // indexed by slot
    std::vector<uint32_t> freeSlots;
    size_t count = 0;

    // The ball that sphere queries test with; it never joins the world.
    btSphereShape queryShape{1};
    btCollisionObject queryObject;
    std::vector<std::pair<uint32_t, float>> overlapScratch; // slot, distance to its surface

    Impl() {
        world.setGravity({0, -9.81f, 0});
        world.setForceUpdateAllAabbs(false);
        queryObject.setCollisionShape(&queryShape);
    }

    ~Impl() {
        for (Entry& entry : entries)
            if (entry.used) world.removeCollisionObject(entry.object.get());
    }

    Collider* Live(const Entry& entry) const {
        if (!entry.used) return nullptr;
        return Object::Find(entry.colliderId) == entry.collider ? entry.collider : nullptr;
    }

    void Release(uint32_t slot) {
        Entry& entry = entries[slot];
        world.removeCollisionObject(entry.object.get());
        entry.object.reset();
        entry.btShape.reset();
        entry.collider = nullptr;
        entry.colliderId = {};
        entry.used = false;
        ++entry.generation;
        if (entry.generation == 0) entry.generation = 1;
        freeSlots.push_back(slot);
        --count;
    }

    // Places one shape; rebuilds it only when its size changed, so still scenes allocate nothing. An
    // object whose matrix and centre are as last seen costs a comparison.
    void Sync(Entry& entry, Collider& collider) {
        const Matrix4x4& matrix = collider.GetTransform().LocalToWorldMatrix();
        btCollisionObject& object = *entry.object;
        bool moved = false;
        if (!entry.placed || !(matrix == entry.matrix) || collider.center != entry.center) {
            entry.matrix = matrix;
            entry.center = collider.center;
            entry.scale = matrix.LossyScale();
            const Vector3 position = matrix.MultiplyPoint3x4(collider.center);
            const Quaternion rotation = matrix.Rotation().Normalized();
            moved = !entry.placed || position != entry.position || !(rotation == entry.rotation);
            entry.position = position;
            entry.rotation = rotation;
        }
        const Collider::WorldShape shape = collider.ComputeWorldShape(entry.scale);
        if (!(shape == entry.shape) || !entry.btShape) {
            if (entry.btShape)
                broadphase.getOverlappingPairCache()->cleanProxyFromPairs(object.getBroadphaseHandle(),
                                                                          &dispatcher);
            entry.btShape = BuildShape(shape);
            entry.shape = shape;
            object.setCollisionShape(entry.btShape.get());
            moved = true;
        }
        if (moved) {
            entry.placed = true;
            object.setWorldTransform(btTransform(ToBullet(entry.rotation), ToBullet(entry.position)));
            if (object.getBroadphaseHandle()) world.updateSingleAabb(&object);
        }
        entry.layer = collider.GetSceneObject().Layer();
        if (collider.isTrigger != entry.trigger) {
            entry.trigger = collider.isTrigger;
            const int flags = object.getCollisionFlags();
            object.setCollisionFlags(entry.trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                                   : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
    }

    void SyncAll() {
        for (uint32_t slot = 0; slot < entries.size(); ++slot) {
            Entry& entry = entries[slot];
            if (!entry.used) continue;
            Collider* collider = Live(entry);
            if (!collider) {
                Release(slot); // freed without its disable hook; nothing to follow any more
                continue;
            }
            Sync(entry, *collider);
        }
    }

    // Whether a query on this mask sees this object.
    bool Accepts(const btCollisionObject* object, int layerMask, bool hitTriggers) const {
        if (!object || object == &queryObject) return false;
        const int slot = object->getUserIndex();
        if (slot < 0 || static_cast<size_t>(slot) >= entries.size() || !entries[slot].used) return false;
        const Entry& entry = entries[slot];
        if (entry.trigger && !hitTriggers) return false;
        return (layerMask & (1 << (entry.layer & 31))) != 0;
    }

    struct NearestRayCallback final : btCollisionWorld::RayResultCallback {
        const Impl& impl;
        int layerMask;
        bool hitTriggers;
        float tieFraction;
        float bestFraction = 2;
        uint64_t bestOrder = 0;
        btVector3 normal{0, 0, 0};

        NearestRayCallback(const Impl& impl, int layerMask, bool hitTriggers, float tieFraction)
            : impl(impl), layerMask(layerMask), hitTriggers(hitTriggers), tieFraction(tieFraction) {}

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask,
                                hitTriggers);
        }

        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
            const btCollisionObject* object = result.m_collisionObject;
            const float fraction = result.m_hitFraction;
            const uint64_t order = impl.entries[object->getUserIndex()].creationIndex;
            const bool nearer = fraction < bestFraction - tieFraction;
            const bool tiedButOlder = !nearer && fraction <= bestFraction + tieFraction && order < bestOrder;
            if (m_collisionObject && !nearer && !tiedButOlder) return m_closestHitFraction;
            bestFraction = fraction;
            bestOrder = order;
            m_collisionObject = object;
            normal = normalInWorldSpace ? result.m_hitNormalLocal
                                        : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
            // Bullet only offers hits nearer than this; leave room for ties.
            m_closestHitFraction = std::min(1.0f, bestFraction + tieFraction);
            return m_closestHitFraction;
        }
    };

    struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
        const Impl& impl;
        const btCollisionObject* query;
        int layerMask;
        bool hitTriggers;
        float radius;
        std::vector<std::pair<uint32_t, float>>& found; // slot, distance from the centre to the surface

        OverlapCallback(const Impl& impl, const btCollisionObject* query, int layerMask, bool hitTriggers,
                        float radius, std::vector<std::pair<uint32_t, float>>& found)
            : impl(impl), query(query), layerMask(layerMask), hitTriggers(hitTriggers), radius(radius),
              found(found) {}

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask,
                                hitTriggers);
        }

        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            // Points within the shapes' margins come too; only touching or overlapping counts.
            if (point.getDistance() > 0) return 0;
            const btCollisionObject* other =
                a->getCollisionObject() == query ? b->getCollisionObject() : a->getCollisionObject();
            const uint32_t slot = static_cast<uint32_t>(other->getUserIndex());
            const float surface = std::max(0.0f, radius + point.getDistance());
            for (auto& [known, distance] : found)
                if (known == slot) {
                    distance = std::min(distance, surface);
                    return 0;
                }
            found.emplace_back(slot, surface);
            return 0;
        }
    };
};

const BuiltInSystemMaker physicsMaker(BuiltInSystem::Physics, [] {
    auto world = std::make_unique<PhysicsWorld>();
    Engine::Current().RegisterPhase(*world, FramePhase::PhysicsStep);
    return std::unique_ptr<EngineSystem>(std::move(world));
});

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Find() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->BuiltIn<PhysicsWorld>() : nullptr;
}

PhysicsWorld& PhysicsWorld::Get() {
    return *Engine::Current().BuiltIn<PhysicsWorld>();
}

void PhysicsWorld::Add(Collider& collider) {
    if (collider.handle != 0) {
        const uint32_t slot = HandleSlot(collider.handle);
        if (slot < impl->entries.size() && impl->entries[slot].used &&
            impl->entries[slot].generation == HandleGeneration(collider.handle) &&
            impl->entries[slot].collider == &collider)
            return;
        collider.handle = 0; // left over from a world that has gone
    }
    uint32_t slot;
    if (!impl->freeSlots.empty()) {
        slot = impl->freeSlots.back();
        impl->freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(impl->entries.size());
        impl->entries.emplace_back();
    }
    Impl::Entry& entry = impl->entries[slot];
    entry.used = true;
    entry.collider = &collider;
    entry.colliderId = collider.Id();
    entry.creationIndex = collider.CreationIndex();
    entry.shape = {};
    entry.placed = false;
    entry.trigger = false;
    entry.object = std::make_unique<btCollisionObject>();
    entry.object->setUserIndex(static_cast<int>(slot));
    entry.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    impl->Sync(entry, collider);
    impl->world.addCollisionObject(entry.object.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    ++impl->count;
    collider.handle = MakeHandle(slot, entry.generation);
}

void PhysicsWorld::Remove(Collider& collider) {
    if (collider.handle == 0) return;
    const uint32_t slot = HandleSlot(collider.handle);
    const uint32_t generation = HandleGeneration(collider.handle);
    collider.handle = 0;
    if (slot >= impl->entries.size()) return;
    Impl::Entry& entry = impl->entries[slot];
    if (!entry.used || entry.generation != generation || entry.collider != &collider) return;
    impl->Release(slot);
}

size_t PhysicsWorld::ColliderCount() const {
    return impl->count;
}

void PhysicsWorld::SyncColliders() {
    impl->SyncAll();
}

void PhysicsWorld::RunPhase(FramePhase, const Clock& clock) {
    const float step = clock.deltaTime;
    impl->SyncAll();
    impl->world.stepSimulation(step, 0);
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers,
                           RaycastHit& hit) {
    hit = RaycastHit{};
    if (std::isnan(maxDistance) || maxDistance <= 0 || layerMask == 0) return false;
    const Vector3 direction = ray.direction.Normalized();
    if (direction == Vector3::Zero()) return false;
    const float length = std::min(maxDistance, MAX_RAY_LENGTH);
    impl->SyncAll();

    const btVector3 from = ToBullet(ray.origin);
    const btVector3 to = ToBullet(ray.origin + direction * length);
    Impl::NearestRayCallback callback(*impl, layerMask, hitTriggers, TIE_DISTANCE / length);
    impl->world.rayTest(from, to, callback);
    if (!callback.m_collisionObject) return false;

    const Impl::Entry& entry = impl->entries[callback.m_collisionObject->getUserIndex()];
    Collider* collider = impl->Live(entry);
    if (!collider) return false;
    hit.distance = callback.bestFraction * length;
    hit.point = ray.origin + direction * hit.distance;
    hit.normal = FromBullet(callback.normal).Normalized();
    hit.collider = collider;
    hit.transform = &collider->GetTransform();
    return true;
}

int PhysicsWorld::OverlapSphere(Vector3 centre, float radius, int layerMask, bool hitTriggers,
                                std::vector<Collider*>& out) {
    out.clear();
    if (!(radius >= 0) || layerMask == 0) return 0;
    impl->SyncAll();

    impl->queryShape.setUnscaledRadius(radius);
    impl->queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(centre)));
    std::vector<std::pair<uint32_t, float>>& found = impl->overlapScratch;
    found.clear();
    Impl::OverlapCallback callback(*impl, &impl->queryObject, layerMask, hitTriggers, radius, found);
    impl->world.contactTest(&impl->queryObject, callback);

    std::sort(found.begin(), found.end(), [this](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second < b.second;
        return impl->entries[a.first].creationIndex < impl->entries[b.first].creationIndex;
    });
    for (const auto& [slot, distance] : found)
        if (Collider* collider = impl->Live(impl->entries[slot])) out.push_back(collider);
    return static_cast<int>(out.size());
}

} // namespace platform
