#pragma once
// PhysicsWorld::Impl: the Bullet world behind PhysicsWorld and the world's record of what it holds.
// Private to platform/physics: only its .cpp files include it. This header holds the record (one
// entry per collider, one per body, the links from transforms to them, the touching pairs) and the
// small lookups every part uses; the work is split by concern:
//   PhysicsMirror.cpp   entries and bodies joining and leaving Bullet, linked to their transforms
//   PhysicsSync.cpp     what changed pushed into Bullet before a step or query; a step's results read back
//   PhysicsPairs.cpp    which pairs of colliders touch after a step, and what began and ended
//   PhysicsEvents.cpp   the trigger and contact hooks told of those
//   PhysicsQueries.cpp  rays and sphere overlaps
//   PhysicsWorld.cpp    the public face: colliders and bodies added and removed, forces, layers, the step
//   BulletShapes.cpp    conversions to Bullet's types and the shapes built for colliders
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/Behaviour.h"
#include "platform/core/Objects.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/BulletShapes.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

struct PhysicsWorld::Impl final : TransformWatcher {
    // Broadphase groups. Events come only of pairs with a trigger or a dynamic body in them, so solid
    // static and kinematic shapes (bodies moved by their transform) never pair with each other;
    // triggers, static or carried by a body, still see every moving thing and the static shapes.
    static constexpr int GROUP_DYNAMIC = btBroadphaseProxy::DefaultFilter;
    static constexpr int GROUP_STATIC = btBroadphaseProxy::StaticFilter;
    static constexpr int GROUP_KINEMATIC = btBroadphaseProxy::KinematicFilter;
    static constexpr int GROUP_TRIGGER = btBroadphaseProxy::SensorTrigger;
    static constexpr int MASK_SOLID_STILL = GROUP_DYNAMIC | GROUP_TRIGGER; // static or kinematic, solid
    static constexpr int MASK_STATIC_TRIGGER = GROUP_DYNAMIC | GROUP_KINEMATIC;
    static constexpr int MASK_CARRIED_TRIGGER = GROUP_DYNAMIC | GROUP_STATIC | GROUP_KINEMATIC;
    // Marks a Bullet object as a body's (its user indices hold the body's handle, not a collider's).
    static constexpr int BODY_MARK = 1;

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
        float friction = 0.5f;
        bool trigger = false;
        bool inBullet = false;
        bool listed = false;   // among Bullet's world objects (carried triggers); static ones are not
        bool queued = false;   // in `changed`
        bool rejected = false; // a mesh on or under a body, kept out of the world and in `rejected`
        Handle body;           // the body it is part of (solid) or carried by (trigger); none when static
        int child = -1;        // its index in the body's compound shape; -1 when it is its own object
        btTransform local = btTransform::getIdentity(); // its placement in the body, while a child
        std::unique_ptr<btCollisionShape> btShape;
        std::unique_ptr<btCollisionObject> object; // its own Bullet object, unused while a child
    };
    struct Body {
        Rigidbody* rigidbody = nullptr; // trusted only while Object::Find(bodyId) still returns it
        ObjectId bodyId;
        ObjectId transformId;
        uint64_t creationIndex = 0;
        Matrix4x4 matrix; // the placement last pushed in or written back
        bool inBullet = false;
        bool queued = false;
        bool movedOnly = false;        // queued for nothing but its transform's move since the last push
        bool placed = false;           // Bullet holds a placement from its transform
        bool shapeDirty = true;        // children came or went: mass properties and membership to redo
        bool awake = false;            // moved in the last step, so its transform was written
        bool kinematic = false;        // what Bullet was given last
        std::vector<Handle> children;  // compound child index -> collider entry
        std::vector<Handle> followers; // triggers carried by the body
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> object;
        // While the body uses its one solid part's shape alone: that part's placement in the body.
        // Bullet's object sits there (its centre of mass), so the body's own placement is this off.
        btTransform offset = btTransform::getIdentity();
    };
    // The colliders of one transform, found by the transform's object index.
    struct TransformLink {
        uint32_t generation = 0;
        Handle first;
        Handle body;
    };

    // Before any Bullet member: their memory comes from the pools too.
    struct PooledMemory {
        PooledMemory() { bullet_memory::Install(); }
    } pooledMemory;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    SlotPool<Entry> entries;
    SlotPool<Body> bodies;
    std::vector<TransformLink> links; // indexed by ObjectId::index of the transform
    std::vector<Handle> changed;      // entries to push into Bullet at the next sync
    std::vector<Handle> changedBodies;
    std::vector<Handle> rejected;         // mesh colliders under a body; looked at again when a body goes
    std::vector<Collider*> bodyColliders; // scratch for a body joining the world
    // The part lists of bodies that left, kept for the next body, so pooled bodies switched off and on
    // again reuse their memory.
    std::vector<std::vector<Handle>> spareLists;
    bool writingBack = false; // the moves reported now are the world's own
    bool stepFollows = false; // a step runs right after this sync, before anyone queries

    // A touching pair of colliders, `a` created before `b`.
    struct Pair {
        Handle a, b;
        uint64_t orderA = 0, orderB = 0;
        bool trigger = false;
        Vector3 point;
        Vector3 normal; // out of b towards a
        float depth = 0;
        bool SameColliders(const Pair& o) const { return a == o.a && b == o.b; }
        bool operator<(const Pair& o) const {
            return orderA != o.orderA ? orderA < o.orderA : orderB < o.orderB;
        }
    };
    std::vector<Pair> touching; // after the last step, sorted
    std::vector<Pair> found;    // this step's, then swapped into `touching`
    std::vector<Pair> begins, ends;
    std::array<uint32_t, LayerMask::LAYER_COUNT> layerCollisions; // bit n of [m]: layers m and n meet
    struct LayerFilter final : btOverlapFilterCallback {
        const Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
                !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
            const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
            return impl->LayersMeet(a, b) && !impl->SameBody(a, b);
        }
    } layerFilter;
    int watchBit = -1;
    SyncCounts counts;

    // The ball that sphere queries test with; it never joins the world.
    btSphereShape queryShape{1};
    btCollisionObject queryObject;
    std::vector<std::pair<Handle, float>> overlapScratch; // entry, distance to its surface

    Rigidbody* Live(const Body& body) const {
        return Object::Find(body.bodyId) == body.rigidbody ? body.rigidbody : nullptr;
    }

    Collider* Live(const Entry& entry) const {
        return Object::Find(entry.colliderId) == entry.collider ? entry.collider : nullptr;
    }

    static Handle HandleOf(const btCollisionObject* object) {
        return Handle{static_cast<uint32_t>(object->getUserIndex()),
                      static_cast<uint32_t>(object->getUserIndex2())};
    }
    // The collider behind a Bullet object; for a body, the one at that child of its compound.
    Handle ColliderHandleOf(const btCollisionObject* object, int child) const {
        if (object->getUserIndex3() != BODY_MARK) return HandleOf(object);
        const Body* body = bodies.Get(HandleOf(object));
        if (!body || body->children.empty()) return {};
        if (body->object->getCollisionShape() != body->compound.get()) return body->children[0];
        if (child < 0 || child >= static_cast<int>(body->children.size())) return {};
        return body->children[static_cast<size_t>(child)];
    }
    Entry* EntryOf(const btCollisionObject* object, int child = -1) {
        return entries.Get(ColliderHandleOf(object, child));
    }
    const Entry* EntryOf(const btCollisionObject* object, int child = -1) const {
        return const_cast<Impl*>(this)->EntryOf(object, child);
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
    // A solid part of the body on the same transform: a move of that transform is the body's, which
    // carries the part along (PlaceBody queues the part when the move also scaled it).
    static bool CarriedBy(const Entry& entry, Handle body) {
        return entry.child >= 0 && entry.body == body && !entry.trigger && entry.btShape;
    }
    void QueueBody(Handle handle, Body& body, bool moved = false) {
        if (body.queued) {
            body.movedOnly &= moved;
            return;
        }
        body.queued = true;
        body.movedOnly = moved;
        changedBodies.push_back(handle);
    }

    // The body's placement without scale: what Bullet's rigid transform holds.
    static btTransform BodyPlacement(const Matrix4x4& matrix) {
        return bullet_shapes::PlacementOf(matrix, Vector3::Zero());
    }

    // The layer a Bullet object collides as: a body's is its own object's, for every part of it.
    int LayerOf(const btCollisionObject* object) const {
        if (object->getUserIndex3() == BODY_MARK) {
            const Body* body = bodies.Get(HandleOf(object));
            const Rigidbody* rigidbody = body ? Live(*body) : nullptr;
            return rigidbody ? rigidbody->GetSceneObject().Layer() : 0;
        }
        const Entry* entry = EntryOf(object);
        const Collider* collider = entry ? Live(*entry) : nullptr;
        return collider ? collider->GetSceneObject().Layer() : 0;
    }
    bool LayersMeet(int a, int b) const { return (layerCollisions[static_cast<size_t>(a)] >> b) & 1u; }
    bool LayersMeet(const btCollisionObject* a, const btCollisionObject* b) const {
        if (a == &queryObject || b == &queryObject) return true;
        return LayersMeet(LayerOf(a), LayerOf(b));
    }

    // A body's parts, and the triggers it carries, never meet each other.
    Handle BodyOf(const btCollisionObject* object) const {
        if (object->getUserIndex3() == BODY_MARK) return HandleOf(object);
        const Entry* entry = EntryOf(object);
        return entry ? entry->body : Handle{};
    }
    bool SameBody(const btCollisionObject* a, const btCollisionObject* b) const {
        if (a == &queryObject || b == &queryObject) return false;
        const Handle body = BodyOf(a);
        return body && body == BodyOf(b);
    }

    // Whether this part moves under the solver: a solid part of a dynamic body.
    bool Dynamic(const Entry& entry) const {
        const Body* body = bodies.Get(entry.body);
        return body && entry.child >= 0 && !body->kinematic;
    }

    // A body's parts are told apart by their results, so the body itself passes here.
    bool Accepts(const btCollisionObject* object, int layerMask, bool hitTriggers) const {
        if (!object || object == &queryObject) return false;
        if (object->getUserIndex3() == BODY_MARK) return true;
        return Accepts(EntryOf(object), layerMask, hitTriggers);
    }
    bool Accepts(const Entry* entry, int layerMask, bool hitTriggers) const {
        if (!entry || (entry->trigger && !hitTriggers)) return false;
        const Collider* collider = Live(*entry);
        return collider && LayerMask::Contains(layerMask, collider->GetSceneObject().Layer());
    }

    // PhysicsMirror.cpp
    Impl();
    ~Impl() override;
    void TransformMoved(Transform& transform) override;
    TransformLink& LinkFor(Transform& transform);
    void Link(Handle handle, Entry& entry, Transform& transform);
    bool Unlink(Handle handle, const Entry& entry);
    bool UnlinkBody(const Body& body);
    void AddStatic(btCollisionObject& object, int group, int mask);
    void TakeOut(Entry& entry);
    void Drop(Handle handle, Entry& entry);
    void Detach(Handle handle, Entry& entry);
    void DropBody(Handle handle, Body& body);
    void Reject(Handle handle, Entry& entry, const Collider& collider);
    void Accept(Handle handle, Entry& entry);
    void ReleaseBody(Handle handle, Body& body);
    Handle BodyFor(const Collider& collider) const;
    void Release(Handle handle, Entry& entry);

    // PhysicsSync.cpp
    void PushChanges();
    void Push(Handle handle, Entry& entry, const Collider& collider);
    void PushBody(Body& body, const Rigidbody& rigidbody);
    void PushSettings(Body& body, const Rigidbody& rigidbody);
    void PlaceBody(Body& body, const Rigidbody& rigidbody);
    void QueueCarried(Body& body); // its parts on its own transform
    void QueueFollowers(Body& body);
    void MoveTriggerBodies(float dt);
    void ReadBack();

    // PhysicsPairs.cpp
    void CollectPairs(bool stepped);
    void DropPairs(Handle handle);

    // PhysicsEvents.cpp
    template <class Call> void Tell(Handle self, Handle other, Behaviour::Hook hook, Call&& call);
    void Dispatch(const Pair& pair, bool enter);
    void DispatchEvents();

    // PhysicsQueries.cpp
    struct NearestRayCallback;
    struct OverlapCallback;
};

} // namespace platform
