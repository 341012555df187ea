#include "platform/physics/PhysicsWorld.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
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

// Whether two placements share rotation and scale (they may differ in position).
bool SameBasis(const Matrix4x4& a, const Matrix4x4& b) {
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            if (a.m[column * 4 + row] != b.m[column * 4 + row]) return false;
    return true;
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

struct PhysicsWorld::Impl final : TransformWatcher {
    struct Entry {
        Collider* collider = nullptr; // trusted only while Object::Find(colliderId) still returns it
        ObjectId colliderId;
        ObjectId transformId;   // the collider's object's transform, which the world watches
        Handle nextOnTransform; // the next collider on the same transform
        uint64_t creationIndex = 0;
        // What Bullet was given last.
        Collider::WorldShape shape;
        Matrix4x4 matrix; // the object's placement
        Vector3 center;
        bool trigger = false;
        bool inBullet = false;
        bool queued = false; // in `changed`
        std::unique_ptr<btCollisionShape> btShape;
        std::unique_ptr<btCollisionObject> object;
    };
    // The colliders of one transform, found by the transform's object index.
    struct TransformLink {
        uint32_t generation = 0;
        Handle first;
    };

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    SlotPool<Entry> entries;
    std::vector<TransformLink> links; // indexed by ObjectId::index of the transform
    std::vector<Handle> changed;      // entries to push into Bullet at the next sync
    int watchBit = -1;
    SyncCounts counts;

    // The ball that sphere queries test with; it never joins the world.
    btSphereShape queryShape{1};
    btCollisionObject queryObject;
    std::vector<std::pair<Handle, float>> overlapScratch; // entry, distance to its surface

    Impl() {
        world.setGravity({0, -9.81f, 0});
        world.setForceUpdateAllAabbs(false);
        queryObject.setCollisionShape(&queryShape);
        if (Engine* engine = Engine::CurrentOrNull()) watchBit = engine->AddTransformWatcher(*this);
    }

    ~Impl() override {
        if (Engine* engine = Engine::CurrentOrNull()) engine->RemoveTransformWatcher(*this);
        entries.ForEach([this](Handle, Entry& entry) {
            if (entry.inBullet) world.removeCollisionObject(entry.object.get());
        });
    }

    Collider* Live(const Entry& entry) const {
        return Object::Find(entry.colliderId) == entry.collider ? entry.collider : nullptr;
    }

    Entry* EntryOf(const btCollisionObject* object) {
        return entries.Get(Handle{static_cast<uint32_t>(object->getUserIndex()),
                                  static_cast<uint32_t>(object->getUserIndex2())});
    }
    const Entry* EntryOf(const btCollisionObject* object) const {
        return const_cast<Impl*>(this)->EntryOf(object);
    }

    TransformLink* LinkOf(ObjectId transformId) {
        if (transformId.index >= links.size()) return nullptr;
        TransformLink& link = links[transformId.index];
        return link.generation == transformId.generation ? &link : nullptr;
    }

    void Queue(Handle handle, Entry& entry) {
        if (entry.queued) return;
        entry.queued = true;
        changed.push_back(handle);
    }

    // Reported once per change after the sync read the placement, for the transform itself or an
    // ancestor; each collider on it is queued once.
    void TransformMoved(Transform& transform) override {
        TransformLink* link = LinkOf(transform.Id());
        if (!link) return;
        for (Handle h = link->first; Entry* entry = entries.Get(h); h = entry->nextOnTransform)
            Queue(h, *entry);
    }

    void Link(Handle handle, Entry& entry, Transform& transform) {
        const ObjectId id = transform.Id();
        if (id.index >= links.size()) links.resize(id.index + 1);
        TransformLink& link = links[id.index];
        if (link.generation != id.generation) {
            // Whatever still hangs here belonged to a transform that is gone.
            for (Handle h = link.first; Entry* stale = entries.Get(h);) {
                const Handle next = stale->nextOnTransform;
                Drop(h, *stale);
                h = next;
            }
            link = {id.generation, {}};
            transform.Watch(watchBit);
        }
        entry.transformId = id;
        entry.nextOnTransform = link.first;
        link.first = handle;
    }

    // Leaves the transform's list; true when the transform has no collider left.
    bool Unlink(Handle handle, const Entry& entry) {
        TransformLink* link = LinkOf(entry.transformId);
        if (!link) return false;
        for (Handle* at = &link->first; Entry* e = entries.Get(*at); at = &e->nextOnTransform)
            if (*at == handle) {
                *at = entry.nextOnTransform;
                break;
            }
        if (link->first) return false;
        *link = {};
        return true;
    }

    // Takes the entry out of Bullet and frees it, touching nothing of its collider.
    void Drop(Handle handle, Entry& entry) {
        if (entry.inBullet) world.removeCollisionObject(entry.object.get());
        entries.Remove(handle);
    }

    void Release(Handle handle, Entry& entry) {
        Collider* collider = Live(entry);
        if (Unlink(handle, entry) && collider) collider->GetTransform().Watch(watchBit, false);
        Drop(handle, entry);
    }

    // The one place where placements go into Bullet: each collider queued since the last sync, once.
    // Reading the placement re-arms its transform's report.
    void PushChanges() {
        if (watchBit < 0) // no report ever comes, so everything counts as moved
            entries.ForEach([this](Handle h, Entry& entry) { Queue(h, entry); });
        for (size_t i = 0; i < changed.size(); ++i) {
            const Handle h = changed[i];
            Entry* entry = entries.Get(h);
            if (!entry) continue; // removed since it was queued
            entry->queued = false;
            if (Collider* collider = Live(*entry))
                Push(*entry, *collider);
            else
                Release(h, *entry); // freed without its disable hook; nothing to follow any more
        }
        changed.clear();
    }

    // Writes what differs from what Bullet holds; rebuilds the shape only when its size changed, so a
    // moving scene allocates nothing.
    void Push(Entry& entry, const Collider& collider) {
        ++counts.synced;
        btCollisionObject& object = *entry.object;
        const Matrix4x4& matrix = collider.GetTransform().LocalToWorldMatrix();
        const bool turned = !entry.inBullet || !SameBasis(matrix, entry.matrix);
        bool place = turned || !(matrix == entry.matrix) || collider.Center() != entry.center;
        entry.matrix = matrix;
        entry.center = collider.Center();

        const Collider::WorldShape shape = collider.ComputeWorldShape(matrix.LossyScale());
        if (!entry.btShape || !(shape == entry.shape)) {
            if (entry.inBullet)
                broadphase.getOverlappingPairCache()->cleanProxyFromPairs(object.getBroadphaseHandle(),
                                                                          &dispatcher);
            entry.btShape = BuildShape(shape);
            entry.shape = shape;
            object.setCollisionShape(entry.btShape.get());
            ++counts.shapes;
            place = true;
        }
        if (collider.IsTrigger() != entry.trigger) {
            entry.trigger = collider.IsTrigger();
            const int flags = object.getCollisionFlags();
            object.setCollisionFlags(entry.trigger ? flags | btCollisionObject::CF_NO_CONTACT_RESPONSE
                                                   : flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
        }
        if (!place) return;
        btTransform placement = object.getWorldTransform();
        if (turned) placement.setRotation(ToBullet(matrix.Rotation())); // most moves only slide
        placement.setOrigin(ToBullet(matrix.MultiplyPoint3x4(entry.center)));
        object.setWorldTransform(placement);
        ++counts.placements;
        if (entry.inBullet) {
            world.updateSingleAabb(&object);
            return;
        }
        world.addCollisionObject(&object, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        entry.inBullet = true;
    }

    // The one place where Bullet's results are read back after a step. Colliders alone never move in
    // Bullet, so there is nothing to read yet; rigid bodies will copy their placements out here.
    void ReadBack() {}

    // Whether a query on this mask sees this object; the layer is read from the object now.
    bool Accepts(const btCollisionObject* object, int layerMask, bool hitTriggers) const {
        if (!object || object == &queryObject) return false;
        const Entry* entry = EntryOf(object);
        if (!entry || (entry->trigger && !hitTriggers)) return false;
        const Collider* collider = Live(*entry);
        return collider && LayerMask::Contains(layerMask, collider->GetSceneObject().Layer());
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
            const uint64_t order = impl.EntryOf(object)->creationIndex;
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
        std::vector<std::pair<Handle, float>>& found; // entry, distance from the centre to the surface

        OverlapCallback(const Impl& impl, const btCollisionObject* query, int layerMask, bool hitTriggers,
                        float radius, std::vector<std::pair<Handle, float>>& found)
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
            const Handle handle{static_cast<uint32_t>(other->getUserIndex()),
                                static_cast<uint32_t>(other->getUserIndex2())};
            const float surface = std::max(0.0f, radius + point.getDistance());
            for (auto& [known, distance] : found)
                if (known == handle) {
                    distance = std::min(distance, surface);
                    return 0;
                }
            found.emplace_back(handle, surface);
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
    if (const Impl::Entry* entry = impl->entries.Get(collider.handle); entry && entry->collider == &collider)
        return;
    // Placed, shaped and put into Bullet at the next sync, so fields set right after it was added count.
    const Handle handle = impl->entries.Add();
    collider.handle = handle;
    Impl::Entry& entry = *impl->entries.Get(handle);
    entry.collider = &collider;
    entry.colliderId = collider.Id();
    entry.creationIndex = collider.CreationIndex();
    entry.object = std::make_unique<btCollisionObject>();
    entry.object->setUserIndex(static_cast<int>(handle.index));
    entry.object->setUserIndex2(static_cast<int>(handle.generation));
    entry.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    // Only the world moves static shapes, and it updates their bounds itself when it does.
    entry.object->setActivationState(ISLAND_SLEEPING);
    impl->Link(handle, entry, collider.GetTransform());
    impl->Queue(handle, entry);
}

void PhysicsWorld::Remove(Collider& collider) {
    const Handle handle = collider.handle;
    collider.handle = {};
    Impl::Entry* entry = impl->entries.Get(handle);
    if (entry && entry->collider == &collider) impl->Release(handle, *entry);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (Impl::Entry* entry = impl->entries.Get(collider.handle); entry && entry->collider == &collider)
        impl->Queue(collider.handle, *entry);
}

size_t PhysicsWorld::ColliderCount() const {
    return impl->entries.Size();
}

const PhysicsWorld::SyncCounts& PhysicsWorld::Counts() const {
    return impl->counts;
}

void PhysicsWorld::SyncColliders() {
    impl->PushChanges();
}

void PhysicsWorld::RunPhase(FramePhase, const Clock& clock) {
    impl->PushChanges();
    // Bullet's step walks every object it holds; static shapes alone never move or touch each other.
    if (impl->world.getNonStaticRigidBodies().size() == 0) return;
    impl->world.stepSimulation(clock.deltaTime, 0);
    impl->ReadBack();
}

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int layerMask, bool hitTriggers,
                           RaycastHit& hit) {
    hit = RaycastHit{};
    if (std::isnan(maxDistance) || maxDistance <= 0 || layerMask == 0) return false;
    const Vector3 direction = ray.direction.Normalized();
    if (direction == Vector3::Zero()) return false;
    const float length = std::min(maxDistance, MAX_RAY_LENGTH);
    impl->PushChanges();

    const btVector3 from = ToBullet(ray.origin);
    const btVector3 to = ToBullet(ray.origin + direction * length);
    Impl::NearestRayCallback callback(*impl, layerMask, hitTriggers, TIE_DISTANCE / length);
    impl->world.rayTest(from, to, callback);
    if (!callback.m_collisionObject) return false;

    const Impl::Entry* entry = impl->EntryOf(callback.m_collisionObject);
    Collider* collider = entry ? impl->Live(*entry) : nullptr;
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
    impl->PushChanges();

    impl->queryShape.setUnscaledRadius(radius);
    impl->queryObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBullet(centre)));
    std::vector<std::pair<Handle, float>>& found = impl->overlapScratch;
    found.clear();
    Impl::OverlapCallback callback(*impl, &impl->queryObject, layerMask, hitTriggers, radius, found);
    impl->world.contactTest(&impl->queryObject, callback);

    std::sort(found.begin(), found.end(), [this](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second < b.second;
        return impl->entries.Get(a.first)->creationIndex < impl->entries.Get(b.first)->creationIndex;
    });
    for (const auto& [handle, distance] : found)
        if (Collider* collider = impl->Live(*impl->entries.Get(handle))) out.push_back(collider);
    return static_cast<int>(out.size());
}

} // namespace platform
