#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/BulletMemory.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/geometry/Mesh.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Bullet's box keeps its margin inside the extents only while the box is thicker than the margin.
constexpr float BOX_MARGIN = 0.04f;
// How far apart a touching pair may drift before it counts as parted.
constexpr float STAY_DISTANCE = 0.02f;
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
Quaternion FromBullet(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
btTransform PlacementOf(const Matrix4x4& matrix, const Vector3& center) {
    return btTransform(ToBullet(matrix.Rotation()), ToBullet(matrix.MultiplyPoint3x4(center)));
}
// Whether two placements differ only by a translation: the same rotation and scale.
bool SameBasis(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 11; ++i)
        if (i % 4 != 3 && a.m[i] != b.m[i]) return false;
    return true;
}
// Whether a placement only turns and moves: unit axes at right angles, no scale or shear.
bool IsRigid(const Matrix4x4& matrix) {
    constexpr float TOLERANCE = 1e-5f;
    const float* m = matrix.m;
    auto dot = [m](int a, int b) { return m[a] * m[b] + m[a + 1] * m[b + 1] + m[a + 2] * m[b + 2]; };
    return std::abs(dot(0, 0) - 1) < TOLERANCE && std::abs(dot(4, 4) - 1) < TOLERANCE &&
           std::abs(dot(8, 8) - 1) < TOLERANCE && std::abs(dot(0, 4)) < TOLERANCE &&
           std::abs(dot(0, 8)) < TOLERANCE && std::abs(dot(4, 8)) < TOLERANCE;
}
// The rigid placement of an unscaled root transform, read without taking its matrix apart.
bool RootPlacement(const Transform& transform, btTransform& placement) {
    if (transform.Parent() || transform.LocalScale() != Vector3::One()) return false;
    placement = btTransform(ToBullet(transform.LocalRotation()), ToBullet(transform.LocalPosition()));
    return true;
}
// Recomputing a part's place in its body from two world placements rounds differently each time.
bool SameTransform(const btTransform& a, const btTransform& b) {
    constexpr float TOLERANCE = 1e-5f;
    if ((a.getOrigin() - b.getOrigin()).length2() > TOLERANCE * TOLERANCE) return false;
    for (int row = 0; row < 3; ++row)
        if ((a.getBasis()[row] - b.getBasis()[row]).length2() > TOLERANCE * TOLERANCE) return false;
    return true;
}

// Broadphase groups. Events come only of pairs with a trigger or a dynamic body in them, so solid
// static and kinematic shapes (bodies moved by their transform) never pair with each other; triggers,
// static or carried by a body, still see every moving thing and the static shapes.
constexpr int GROUP_DYNAMIC = btBroadphaseProxy::DefaultFilter;
constexpr int GROUP_STATIC = btBroadphaseProxy::StaticFilter;
constexpr int GROUP_KINEMATIC = btBroadphaseProxy::KinematicFilter;
constexpr int GROUP_TRIGGER = btBroadphaseProxy::SensorTrigger;
constexpr int MASK_SOLID_STILL = GROUP_DYNAMIC | GROUP_TRIGGER; // static or kinematic, solid
constexpr int MASK_STATIC_TRIGGER = GROUP_DYNAMIC | GROUP_KINEMATIC;
constexpr int MASK_CARRIED_TRIGGER = GROUP_DYNAMIC | GROUP_STATIC | GROUP_KINEMATIC;
// Marks a Bullet object as a body's (its user indices hold the body's handle, not a collider's).
constexpr int BODY_MARK = 1;

// Bullet reads a triangle mesh from arrays it does not own; the shape keeps its own scaled copy.
struct TriangleArrays {
    std::vector<int> indices;
    std::vector<float> vertices; // x, y, z per vertex, the object's scale applied
    btTriangleIndexVertexArray array;

    TriangleArrays(const Mesh& mesh, const Vector3& scale)
        : indices(mesh.indices.begin(),
                  mesh.indices.begin() + static_cast<std::ptrdiff_t>(mesh.TriangleCount() * 3)),
          vertices(Scaled(mesh, scale)),
          array(static_cast<int>(mesh.TriangleCount()), indices.data(), 3 * sizeof(int),
                static_cast<int>(mesh.vertices.size()), vertices.data(), 3 * sizeof(float)) {}

    static std::vector<float> Scaled(const Mesh& mesh, const Vector3& scale) {
        std::vector<float> out;
        out.reserve(mesh.vertices.size() * 3);
        for (const Vector3& v : mesh.vertices) {
            out.push_back(v.x * scale.x);
            out.push_back(v.y * scale.y);
            out.push_back(v.z * scale.z);
        }
        return out;
    }
};

struct TriangleMeshShape final : btBvhTriangleMeshShape {
    std::unique_ptr<TriangleArrays> arrays;
    btTriangleInfoMap edges; // which edges are inside the surface, so contacts there lose their bump
    explicit TriangleMeshShape(std::unique_ptr<TriangleArrays> triangles)
        : btBvhTriangleMeshShape(&triangles->array, true), arrays(std::move(triangles)) {
        btGenerateInternalEdgeInfo(this, &edges);
    }
};

// Bullet's one hook for a new contact point, asked for by mesh objects only (their custom material
// flag): a body sliding over a triangle's inner edge would otherwise be kicked by the edge's normal.
bool SmoothMeshContact(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                       const btCollisionObjectWrapper* wrap1, int part1, int index1) {
    if (wrap1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        btAdjustInternalEdgeContacts(point, wrap1, wrap0, part1, index1);
    else if (wrap0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        btAdjustInternalEdgeContacts(point, wrap0, wrap1, part0, index0);
    return true;
}

// None for a mesh with nothing to collide with (Validate says what is wrong with a broken one).
std::unique_ptr<btCollisionShape> BuildMeshShape(const Collider::WorldShape& shape) {
    const Mesh* mesh = shape.mesh;
    if (!mesh || mesh->TriangleCount() == 0 || !mesh->Validate()) return nullptr;
    return std::make_unique<TriangleMeshShape>(std::make_unique<TriangleArrays>(*mesh, shape.halfExtents));
}

std::unique_ptr<btCollisionShape> BuildShape(const Collider::WorldShape& shape) {
    switch (shape.kind) {
    case Collider::WorldShape::Kind::Mesh:
        return BuildMeshShape(shape);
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

    Impl() {
        world.setGravity({0, -9.81f, 0});
        gContactAddedCallback = SmoothMeshContact;
        world.setForceUpdateAllAabbs(false);
        layerCollisions.fill(~0u);
        layerFilter.impl = this;
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&layerFilter);
        queryObject.setCollisionShape(&queryShape);
        if (Engine* engine = Engine::CurrentOrNull()) watchBit = engine->AddTransformWatcher(*this);
    }

    ~Impl() override {
        if (Engine* engine = Engine::CurrentOrNull()) engine->RemoveTransformWatcher(*this);
        entries.ForEach([this](Handle, Entry& entry) { TakeOut(entry); });
        bodies.ForEach([this](Handle, Body& body) {
            if (body.inBullet) world.removeRigidBody(body.object.get());
        });
    }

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
    void QueueBody(Handle handle, Body& body) {
        if (body.queued) return;
        body.queued = true;
        changedBodies.push_back(handle);
    }

    // Reported once per change after the sync read the placement, for the transform itself or an
    // ancestor; each collider on it is queued once.
    void TransformMoved(Transform& transform) override {
        if (writingBack) return; // a body's own placement, and the children it carries with it
        TransformLink* link = LinkOf(transform.Id());
        if (!link) return;
        if (Body* body = bodies.Get(link->body)) QueueBody(link->body, *body);
        for (Handle h = link->first; Entry* entry = entries.Get(h); h = entry->nextOnTransform)
            Queue(h, *entry);
    }

    TransformLink& LinkFor(Transform& transform) {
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
            if (Body* stale = bodies.Get(link.body)) DropBody(link.body, *stale);
            link = {id.generation, {}, {}};
            transform.Watch(watchBit);
        }
        return link;
    }

    void Link(Handle handle, Entry& entry, Transform& transform) {
        const ObjectId id = transform.Id();
        TransformLink& link = LinkFor(transform);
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
        if (link->first || link->body) return false;
        *link = {};
        return true;
    }
    bool UnlinkBody(const Body& body) {
        TransformLink* link = LinkOf(body.transformId);
        if (!link) return false;
        link->body = {};
        if (link->first) return false;
        *link = {};
        return true;
    }

    // A static shape goes into the broadphase alone, not into the world's list of objects: every step
    // walks that list four times over (bounds, kinematic state, islands twice), and a shape that only
    // moves when its transform does needs none of it. Rays, overlap tests and pairs all start from
    // the broadphase, so they find it as before; its bounds are set here and whenever it moves.
    void AddStatic(btCollisionObject& object, int group, int mask) {
        btVector3 min, max;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
        object.setBroadphaseHandle(broadphase.createProxy(
            min, max, object.getCollisionShape()->getShapeType(), &object, group, mask, &dispatcher));
    }
    void TakeOut(Entry& entry) {
        if (!entry.inBullet) return;
        btCollisionObject& object = *entry.object;
        if (entry.listed) {
            world.removeCollisionObject(&object);
        } else if (btBroadphaseProxy* proxy = object.getBroadphaseHandle()) {
            broadphase.getOverlappingPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
            broadphase.destroyProxy(proxy, &dispatcher);
            object.setBroadphaseHandle(nullptr);
        }
        entry.inBullet = false;
        entry.listed = false;
    }

    // Takes the entry out of Bullet and frees it, touching nothing of its collider.
    void Drop(Handle handle, Entry& entry) {
        Detach(handle, entry);
        Accept(handle, entry);
        entries.Remove(handle);
    }

    // Takes the collider out of Bullet, whether it is its own object or a child of a body.
    void Detach(Handle handle, Entry& entry) {
        TakeOut(entry);
        const Handle bodyHandle = entry.body;
        Body* body = bodies.Get(bodyHandle);
        entry.body = {};
        if (!body) {
            entry.child = -1;
            return;
        }
        if (entry.child >= 0) {
            const auto at = static_cast<size_t>(entry.child);
            // The body may be using this shape alone; it must never point at a freed one.
            if (body->object->getCollisionShape() == entry.btShape.get())
                body->object->setCollisionShape(body->compound.get());
            // Bullet moves the last child into the hole; so does the list.
            body->compound->removeChildShapeByIndex(entry.child);
            body->children[at] = body->children.back();
            body->children.pop_back();
            if (at < body->children.size()) entries.Get(body->children[at])->child = entry.child;
            body->shapeDirty = true;
            QueueBody(bodyHandle, *body);
        } else {
            auto& followers = body->followers;
            followers.erase(std::remove(followers.begin(), followers.end(), handle), followers.end());
        }
        entry.child = -1;
    }

    // Frees the body; its colliders become static or join the next body up at the next sync.
    void DropBody(Handle handle, Body& body) {
        while (!body.children.empty()) {
            const Handle h = body.children.back();
            Entry& entry = *entries.Get(h);
            Detach(h, entry);
            Queue(h, entry);
        }
        while (!body.followers.empty()) {
            const Handle h = body.followers.back();
            Entry& entry = *entries.Get(h);
            Detach(h, entry);
            Queue(h, entry);
        }
        if (body.inBullet) world.removeRigidBody(body.object.get());
        spareLists.push_back(std::move(body.children));
        spareLists.push_back(std::move(body.followers));
        bodies.Remove(handle);
        for (const Handle h : rejected) // those under no other body may join as static now
            if (Entry* entry = entries.Get(h)) Queue(h, *entry);
    }

    // A mesh shape is static only; one on or under a body is reported once and stays out.
    void Reject(Handle handle, Entry& entry, const Collider& collider) {
        Detach(handle, entry);
        if (entry.rejected) return;
        entry.rejected = true;
        rejected.push_back(handle);
        Log::Error("MeshCollider '" + std::string(collider.GetSceneObject().ObjectName()) +
                       "' is on or under a Rigidbody: mesh colliders are static only, so it is left out of "
                       "the physics world",
                   &collider.GetSceneObject());
    }
    void Accept(Handle handle, Entry& entry) {
        if (!entry.rejected) return;
        entry.rejected = false;
        rejected.erase(std::remove(rejected.begin(), rejected.end(), handle), rejected.end());
    }

    void ReleaseBody(Handle handle, Body& body) {
        Rigidbody* rigidbody = Live(body);
        if (UnlinkBody(body) && rigidbody) rigidbody->GetTransform().Watch(watchBit, false);
        DropBody(handle, body);
    }

    // The nearest body up the parents, the collider's own object first.
    Handle BodyFor(const Collider& collider) const {
        for (Transform* t = &collider.GetTransform(); t; t = t->Parent())
            if (const Rigidbody* rigidbody = t->GetSceneObject().GetComponent<Rigidbody>();
                rigidbody && rigidbody->handle && bodies.Get(rigidbody->handle))
                return rigidbody->handle;
        return {};
    }

    void Release(Handle handle, Entry& entry) {
        DropPairs(handle);
        Collider* collider = Live(entry);
        if (Unlink(handle, entry) && collider) collider->GetTransform().Watch(watchBit, false);
        Drop(handle, entry);
    }

    // The one place where placements go into Bullet: each collider queued since the last sync, once.
    // Reading the placement re-arms its transform's report.
    void PushChanges() {
        if (watchBit < 0) { // no report ever comes, so everything counts as moved
            entries.ForEach([this](Handle h, Entry& entry) { Queue(h, entry); });
            bodies.ForEach([this](Handle h, Body& body) { QueueBody(h, body); });
        }
        // Colliders first: they tell their bodies when the compound shape changed.
        for (size_t i = 0; i < changed.size(); ++i) {
            const Handle h = changed[i];
            Entry* entry = entries.Get(h);
            if (!entry) continue; // removed since it was queued
            entry->queued = false;
            if (Collider* collider = Live(*entry))
                Push(h, *entry, *collider);
            else
                Release(h, *entry); // freed without its disable hook; nothing to follow any more
        }
        changed.clear();
        for (size_t i = 0; i < changedBodies.size(); ++i) {
            const Handle h = changedBodies[i];
            Body* body = bodies.Get(h);
            if (!body) continue;
            body->queued = false;
            if (Rigidbody* rigidbody = Live(*body))
                PushBody(*body, *rigidbody);
            else
                ReleaseBody(h, *body);
        }
        changedBodies.clear();
        // Releasing a body hands its colliders back; place them now rather than a step late.
        if (!changed.empty()) PushChanges();
    }

    // The body's placement without scale: what Bullet's rigid transform holds.
    static btTransform BodyPlacement(const Matrix4x4& matrix) { return PlacementOf(matrix, Vector3::Zero()); }

    // Writes what differs from what Bullet holds; rebuilds the shape only when its size changed, so a
    // moving scene allocates nothing.
    void Push(Handle handle, Entry& entry, const Collider& collider) {
        ++counts.synced;
        const Matrix4x4& matrix = collider.GetTransform().LocalToWorldMatrix();
        const Handle bodyHandle = BodyFor(collider);
        const Collider::WorldShape shape = collider.ComputeWorldShape(matrix.LossyScale());
        const bool mesh = shape.kind == Collider::WorldShape::Kind::Mesh;
        if (mesh && bodyHandle) {
            Reject(handle, entry, collider);
            return;
        }
        Accept(handle, entry);
        // A mesh that gave no shape is not tried again until it changes.
        const bool reshape = (!entry.btShape && !mesh) || !shape.SameAs(entry.shape);
        const bool joined = entry.child >= 0 || entry.inBullet;
        if (collider.Friction() != entry.friction) {
            entry.friction = collider.Friction();
            entry.object->setFriction(entry.friction);
            if (Body* carrier = entry.child >= 0 ? bodies.Get(entry.body) : nullptr) {
                carrier->shapeDirty = true; // the body grips with the least of its parts'
                QueueBody(entry.body, *carrier);
            }
        }
        if (reshape || bodyHandle != entry.body || collider.IsTrigger() != entry.trigger) {
            Detach(handle, entry);
            if (reshape) {
                entry.btShape = BuildShape(shape);
                entry.shape = shape;
                entry.object->setCollisionShape(entry.btShape.get());
                ++counts.shapes;
            }
            entry.trigger = collider.IsTrigger();
            if (!entry.btShape) { // nothing to collide with; out of the world until it changes
                entry.matrix = matrix;
                return;
            }
        } else if (!entry.btShape) {
            return;
        } else if (joined && matrix == entry.matrix && collider.Center() == entry.center) {
            return; // the move was its body's, which carries it
        }
        Body* body = bodies.Get(bodyHandle);
        // A solid part on its body's own transform keeps its place in the body while neither its
        // centre nor the transform's scale changes: the body's move carries it.
        if (body && !entry.trigger && entry.child >= 0 && entry.body == bodyHandle &&
            collider.Center() == entry.center &&
            (SameBasis(matrix, entry.matrix) || (IsRigid(matrix) && IsRigid(entry.matrix))) &&
            &Live(*body)->GetTransform() == &collider.GetTransform()) {
            entry.matrix = matrix;
            return;
        }
        entry.matrix = matrix;
        entry.center = collider.Center();
        const btTransform placement = PlacementOf(matrix, entry.center);

        if (body && !entry.trigger) { // a solid part of the body's compound shape
            const btTransform local =
                BodyPlacement(Live(*body)->GetTransform().LocalToWorldMatrix()).inverseTimes(placement);
            if (entry.child < 0) {
                entry.body = bodyHandle;
                entry.child = static_cast<int>(body->children.size());
                body->compound->addChildShape(local, entry.btShape.get());
                body->children.push_back(handle);
                body->shapeDirty = true;
                QueueBody(bodyHandle, *body);
            } else if (!SameTransform(local, entry.local)) {
                body->compound->updateChildTransform(entry.child, local, true);
                if (body->object->getCollisionShape() != body->compound.get()) { // its offset moved
                    body->shapeDirty = true;
                    QueueBody(bodyHandle, *body);
                }
            } else {
                return;
            }
            entry.local = local;
            ++counts.placements;
            return;
        }

        btCollisionObject& object = *entry.object;
        object.setWorldTransform(placement);
        ++counts.placements;
        if (entry.inBullet) {
            if (!stepFollows || !object.isActive()) world.updateSingleAabb(&object);
            return;
        }
        // Its own object: static, or a trigger the body carries along.
        int response = entry.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
        if (entry.shape.kind == Collider::WorldShape::Kind::Mesh)
            response |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (body) {
            entry.body = bodyHandle;
            body->followers.push_back(handle);
            object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | response);
            object.forceActivationState(DISABLE_DEACTIVATION);
            world.addCollisionObject(&object, GROUP_KINEMATIC | GROUP_TRIGGER, MASK_CARRIED_TRIGGER);
            entry.listed = true;
        } else {
            object.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | response);
            // Only the world moves static shapes, and it updates their bounds itself when it does.
            object.forceActivationState(ISLAND_SLEEPING);
            if (entry.trigger)
                AddStatic(object, GROUP_STATIC | GROUP_TRIGGER, MASK_STATIC_TRIGGER);
            else
                AddStatic(object, GROUP_STATIC, MASK_SOLID_STILL);
        }
        entry.inBullet = true;
    }

    // Settings, shape and placement of a body; its placement only when its transform moved by
    // anything other than the world's own write-back.
    void PushBody(Body& body, const Rigidbody& rigidbody) {
        ++counts.synced;
        btRigidBody& object = *body.object;
        const bool kinematic = rigidbody.kinematic;
        const bool regroup = body.inBullet && (body.shapeDirty || kinematic != body.kinematic);
        if (regroup) world.removeRigidBody(&object);
        if (regroup || !body.inBullet) {
            body.inBullet = false;
            body.kinematic = kinematic;
            object.setCollisionFlags(kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0);
            // A body of one solid collider uses its shape as it is, with Bullet's object placed at the
            // collider (so inertia is about its centre): Bullet's compound pairs cost more per step and
            // allocate whenever a pair forms.
            const Entry* only = body.children.size() == 1 ? entries.Get(body.children[0]) : nullptr;
            body.offset = only ? only->local : btTransform::getIdentity();
            object.setCollisionShape(only ? only->btShape.get()
                                          : static_cast<btCollisionShape*>(body.compound.get()));
            btVector3 inertia(0, 0, 0);
            if (!kinematic && !body.children.empty())
                object.getCollisionShape()->calculateLocalInertia(rigidbody.mass, inertia);
            object.setMassProps(kinematic ? 0 : rigidbody.mass, inertia);
            object.updateInertiaTensor();
            float friction = body.children.empty() ? 0.5f : std::numeric_limits<float>::max();
            for (const Handle child : body.children)
                if (const Entry* part = entries.Get(child)) friction = std::min(friction, part->friction);
            object.setFriction(friction);
            body.shapeDirty = false;
            if (!body.children.empty()) {
                object.setFlags(rigidbody.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
                world.addRigidBody(&object, kinematic ? GROUP_KINEMATIC : GROUP_DYNAMIC,
                                   kinematic ? MASK_SOLID_STILL : btBroadphaseProxy::AllFilter);
                object.forceActivationState(kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
                body.inBullet = true;
                body.placed = false;
            }
        } else if (object.getMass() != (kinematic ? 0 : rigidbody.mass)) {
            btVector3 inertia(0, 0, 0);
            object.getCollisionShape()->calculateLocalInertia(rigidbody.mass, inertia);
            object.setMassProps(rigidbody.mass, inertia);
            object.updateInertiaTensor();
        }
        object.setFlags(rigidbody.gravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
        object.setGravity(rigidbody.gravity ? world.getGravity() : btVector3(0, 0, 0));
        const uint8_t frozen = rigidbody.constraints;
        object.setAngularFactor(btVector3(frozen & Rigidbody::FREEZE_ROTATION_X ? 0.0f : 1.0f,
                                          frozen & Rigidbody::FREEZE_ROTATION_Y ? 0.0f : 1.0f,
                                          frozen & Rigidbody::FREEZE_ROTATION_Z ? 0.0f : 1.0f));

        const Transform& transform = rigidbody.GetTransform();
        const Matrix4x4& matrix = transform.LocalToWorldMatrix();
        if (body.placed && matrix == body.matrix) return;
        body.matrix = matrix;
        btTransform placement;
        if (!RootPlacement(transform, placement)) placement = BodyPlacement(matrix);
        placement = placement * body.offset;
        object.setWorldTransform(placement);
        if (!kinematic || !body.placed) object.setInterpolationWorldTransform(placement);
        body.placed = true;
        ++counts.placements;
        if (body.inBullet) {
            if (!kinematic) object.activate(true);
            // The step about to run refreshes the bounds of every awake object itself.
            if (!stepFollows || !object.isActive()) world.updateSingleAabb(&object);
        }
        QueueFollowers(body);
    }

    void QueueFollowers(Body& body) {
        for (const Handle h : body.followers)
            if (Entry* entry = entries.Get(h)) Queue(h, *entry);
    }

    // A dynamic body that carries only triggers has nothing for Bullet to simulate, yet it must still
    // fly (a bullet is a trigger on a body): it moves by its own velocity, and gravity when it uses it.
    void MoveTriggerBodies(float dt) {
        const float gravity = world.getGravity().y();
        bodies.ForEach([this, dt, gravity](Handle, Body& body) {
            if (body.inBullet || !body.children.empty() || body.followers.empty()) return;
            Rigidbody* rigidbody = Live(body);
            if (!rigidbody || rigidbody->kinematic || !rigidbody->IsActiveAndEnabled()) return;
            if (rigidbody->gravity) rigidbody->velocity.y += gravity * dt;
            if (rigidbody->velocity == Vector3::Zero()) return;
            Transform& transform = rigidbody->GetTransform();
            transform.SetPosition(transform.Position() + rigidbody->velocity * dt);
        });
    }

    // The one place where Bullet's results are read back after a step: each dynamic body that moved
    // writes its placement and velocities. Its transform's report is the world's own, so it is
    // ignored; reading the placement back re-arms it for the next move made by anyone else.
    void ReadBack() {
        writingBack = true;
        bodies.ForEach([this](Handle, Body& body) {
            if (!body.inBullet || body.kinematic) return;
            btRigidBody& object = *body.object;
            const bool awake = object.isActive();
            if (!awake && !body.awake) return; // asleep since the last write
            body.awake = awake;
            Rigidbody* rigidbody = Live(body);
            if (!rigidbody) return; // released at the next sync
            const btTransform placement = object.getWorldTransform() * body.offset.inverse();
            Transform& transform = rigidbody->GetTransform();
            transform.SetPositionAndRotation(FromBullet(placement.getOrigin()),
                                             FromBullet(placement.getRotation()));
            body.matrix = transform.LocalToWorldMatrix();
            rigidbody->velocity = awake ? FromBullet(object.getLinearVelocity()) : Vector3::Zero();
            rigidbody->angularVelocity =
                awake ? FromBullet(object.getAngularVelocity()) * Mathf::Rad2Deg : Vector3::Zero();
            QueueFollowers(body);
        });
        writingBack = false;
    }

    // Whether a query on this mask sees this object; the layer is read from the object now.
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

    // Reads the world's manifolds after a step: every pair of colliders that touches (distance <= 0,
    // not just overlapping bounds) with a body on at least one side, in a stable order.
    void CollectPairs(bool stepped) {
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
    void DropPairs(Handle handle) {
        const auto involves = [handle](const Pair& pair) { return pair.a == handle || pair.b == handle; };
        touching.erase(std::remove_if(touching.begin(), touching.end(), involves), touching.end());
    }

    // The hook on every behaviour of the side's object that uses it, and on its body's object when
    // that is another; a callback may destroy or switch off either collider, which silences the rest.
    template <class Call> void Tell(Handle self, Handle other, Behaviour::Hook hook, Call&& call) {
        for (int round = 0; round < 2; ++round) {
            const Entry* entry = entries.Get(self);
            Collider* collider = entry ? Live(*entry) : nullptr;
            if (!collider) return;
            SceneObject* object = &collider->GetSceneObject();
            if (round == 1) {
                const Body* body = bodies.Get(entry->body);
                const Rigidbody* rigidbody = body ? Live(*body) : nullptr;
                if (!rigidbody || &rigidbody->GetSceneObject() == object) return;
                object = &rigidbody->GetSceneObject();
            }
            const ObjectId objectId = object->Id();
            for (size_t i = 0; i < object->ComponentCount(); ++i) {
                Component* component = object->ComponentAt(i);
                if (!component || !component->Type().behaviour) continue;
                auto* behaviour = static_cast<Behaviour*>(component);
                if (!behaviour->UsesHook(hook) || !behaviour->IsActiveAndEnabled()) continue;
                const Entry* mine = entries.Get(self);
                const Entry* theirs = entries.Get(other);
                Collider* me = mine ? Live(*mine) : nullptr;
                Collider* them = theirs ? Live(*theirs) : nullptr;
                if (!me || !them) return;
                call(*behaviour, *me, *them);
                if (Object::Find(objectId) != object) break;
            }
        }
    }

    void Dispatch(const Pair& pair, bool enter) {
        if (pair.trigger) {
            const auto hook = enter ? Behaviour::HOOK_TRIGGER_ENTER : Behaviour::HOOK_TRIGGER_EXIT;
            const auto call = [enter](Behaviour& behaviour, Collider&, Collider& them) {
                if (enter)
                    behaviour.OnTriggerEnter(them);
                else
                    behaviour.OnTriggerExit(them);
            };
            Tell(pair.a, pair.b, hook, call);
            Tell(pair.b, pair.a, hook, call);
            return;
        }
        const auto hook = enter ? Behaviour::HOOK_CONTACT_ENTER : Behaviour::HOOK_CONTACT_EXIT;
        for (const bool sideA : {true, false}) {
            const Vector3 normal = sideA ? pair.normal : -pair.normal;
            const auto call = [&](Behaviour& behaviour, Collider& me, Collider& them) {
                Contact contact{Ref<Collider>(&me), Ref<Collider>(&them), pair.point, normal};
                if (enter)
                    behaviour.OnContactEnter(contact);
                else
                    behaviour.OnContactExit(contact);
            };
            Tell(sideA ? pair.a : pair.b, sideA ? pair.b : pair.a, hook, call);
        }
    }

    // Ends first, so a collider that left one trigger for another hears it in that order.
    void DispatchEvents() {
        for (const Pair& pair : ends)
            Dispatch(pair, false);
        for (const Pair& pair : begins)
            Dispatch(pair, true);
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

    struct NearestRayCallback final : btCollisionWorld::RayResultCallback {
        const Impl& impl;
        int layerMask;
        bool hitTriggers;
        float tieFraction;
        float bestFraction = 2;
        uint64_t bestOrder = 0;
        Handle hitEntry;
        int triangle = -1;
        btVector3 normal{0, 0, 0};

        NearestRayCallback(const Impl& impl, int layerMask, bool hitTriggers, float tieFraction)
            : impl(impl), layerMask(layerMask), hitTriggers(hitTriggers), tieFraction(tieFraction) {}

        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject), layerMask,
                                hitTriggers);
        }

        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
            const btCollisionObject* object = result.m_collisionObject;
            const int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
            const Entry* entry = impl.EntryOf(object, child);
            if (!impl.Accepts(entry, layerMask, hitTriggers)) return m_closestHitFraction;
            const float fraction = result.m_hitFraction;
            const uint64_t order = entry->creationIndex;
            const bool nearer = fraction < bestFraction - tieFraction;
            const bool tiedButOlder = !nearer && fraction <= bestFraction + tieFraction && order < bestOrder;
            if (m_collisionObject && !nearer && !tiedButOlder) return m_closestHitFraction;
            bestFraction = fraction;
            bestOrder = order;
            m_collisionObject = object;
            hitEntry = impl.ColliderHandleOf(object, child);
            // A body's parts are told by their child index; a mesh's by the triangle's.
            const bool triangles =
                object->getUserIndex3() != BODY_MARK &&
                object->getCollisionShape()->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE;
            triangle = triangles ? child : -1;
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

        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* a, int, int indexA,
                                 const btCollisionObjectWrapper* b, int, int indexB) override {
            // Points within the shapes' margins come too; only touching or overlapping counts.
            if (point.getDistance() > 0) return 0;
            const bool queryIsA = a->getCollisionObject() == query;
            const btCollisionObject* other = queryIsA ? b->getCollisionObject() : a->getCollisionObject();
            const Handle handle = impl.ColliderHandleOf(other, queryIsA ? indexB : indexA);
            if (!impl.Accepts(impl.entries.Get(handle), layerMask, hitTriggers)) return 0;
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

bool PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= LayerMask::LAYER_COUNT || b < 0 || b >= LayerMask::LAYER_COUNT) {
        Log::Error("Physics.IgnoreLayerCollision: layers are 0..31, not " + std::to_string(a) + " and " +
                   std::to_string(b));
        return false;
    }
    if (impl->LayersMeet(a, b) == !ignore) return true;
    const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    if (ignore) {
        impl->layerCollisions[ua] &= ~(1u << b);
        impl->layerCollisions[ub] &= ~(1u << a);
        // Pairs already formed would go on touching; take them apart now.
        struct Split final : btOverlapCallback {
            const Impl* impl;
            explicit Split(const Impl* impl) : impl(impl) {}
            bool processOverlap(btBroadphasePair& pair) override {
                return !impl->LayersMeet(
                    static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
                    static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
            }
        } split(impl.get());
        impl->broadphase.getOverlappingPairCache()->processAllOverlappingPairs(&split, &impl->dispatcher);
    } else {
        impl->layerCollisions[ua] |= 1u << b;
        impl->layerCollisions[ub] |= 1u << a;
        // Shapes that already overlap form their pair only when they are offered to each other again.
        // Static shapes are in the broadphase only; every pair they form has a listed object on its
        // other side, whose fresh proxy meets them.
        btCollisionObjectArray& objects = impl->world.getCollisionObjectArray();
        for (int i = 0; i < objects.size(); ++i) {
            impl->world.refreshBroadphaseProxy(objects[i]);
            // A resting pair re-forms only when one side is awake.
            if (objects[i]->getUserIndex3() == BODY_MARK && !objects[i]->isStaticOrKinematicObject())
                objects[i]->activate(true);
        }
    }
    return true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || a >= LayerMask::LAYER_COUNT || b < 0 || b >= LayerMask::LAYER_COUNT) return false;
    return impl->LayersMeet(a, b);
}

void PhysicsWorld::AddBody(Rigidbody& rigidbody) {
    if (const Impl::Body* body = impl->bodies.Get(rigidbody.handle); body && body->rigidbody == &rigidbody)
        return;
    const Handle handle = impl->bodies.Add();
    rigidbody.handle = handle;
    Impl::Body& body = *impl->bodies.Get(handle);
    for (std::vector<Handle>* list : {&body.children, &body.followers}) {
        if (impl->spareLists.empty()) break;
        *list = std::move(impl->spareLists.back());
        impl->spareLists.pop_back();
        list->clear();
    }
    body.rigidbody = &rigidbody;
    body.bodyId = rigidbody.Id();
    body.creationIndex = rigidbody.CreationIndex();
    body.compound = std::make_unique<btCompoundShape>(true, 0);
    body.object = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
        rigidbody.mass, nullptr, body.compound.get(), btVector3(0, 0, 0)));
    body.object->setUserIndex(static_cast<int>(handle.index));
    body.object->setUserIndex2(static_cast<int>(handle.generation));
    body.object->setUserIndex3(BODY_MARK);
    body.object->setLinearVelocity(ToBullet(rigidbody.velocity));
    body.object->setAngularVelocity(ToBullet(rigidbody.angularVelocity * Mathf::Deg2Rad));
    Transform& transform = rigidbody.GetTransform();
    Impl::TransformLink& link = impl->LinkFor(transform);
    body.transformId = transform.Id();
    link.body = handle;
    impl->QueueBody(handle, body);
    // Colliders already on or under it now belong to it, unless a nearer body holds them. The list is
    // kept, so a pooled body switched on again allocates nothing.
    std::vector<Collider*>& colliders = impl->bodyColliders;
    colliders.clear();
    rigidbody.GetSceneObject().GetComponentsInChildren(colliders);
    for (Collider* collider : colliders)
        ColliderChanged(*collider);
    colliders.clear();
}

void PhysicsWorld::RemoveBody(Rigidbody& rigidbody) {
    const Handle handle = rigidbody.handle;
    rigidbody.handle = {};
    Impl::Body* body = impl->bodies.Get(handle);
    if (body && body->rigidbody == &rigidbody) impl->ReleaseBody(handle, *body);
}

void PhysicsWorld::BodyChanged(Rigidbody& rigidbody) {
    if (Impl::Body* body = impl->bodies.Get(rigidbody.handle); body && body->rigidbody == &rigidbody)
        impl->QueueBody(rigidbody.handle, *body);
}

void PhysicsWorld::SetBodyVelocity(Rigidbody& rigidbody) {
    Impl::Body* body = impl->bodies.Get(rigidbody.handle);
    if (!body || body->rigidbody != &rigidbody) return;
    body->object->setLinearVelocity(ToBullet(rigidbody.velocity));
    body->object->setAngularVelocity(ToBullet(rigidbody.angularVelocity * Mathf::Deg2Rad));
    if (!rigidbody.kinematic && body->inBullet) body->object->activate(true);
}

void PhysicsWorld::AddBodyForce(Rigidbody& rigidbody, const Vector3& newtons) {
    Impl::Body* body = impl->bodies.Get(rigidbody.handle);
    if (!body || body->rigidbody != &rigidbody || rigidbody.kinematic) return;
    body->object->applyCentralForce(ToBullet(newtons));
    if (body->inBullet) body->object->activate(true);
}

void PhysicsWorld::AddBodyTorque(Rigidbody& rigidbody, const Vector3& torque, Rigidbody::ForceMode mode) {
    Impl::Body* body = impl->bodies.Get(rigidbody.handle);
    if (!body || body->rigidbody != &rigidbody || rigidbody.kinematic) return;
    btRigidBody& object = *body->object;
    const btVector3 factor = object.getAngularFactor();
    switch (mode) {
    case Rigidbody::ForceMode::Force:
        object.applyTorque(ToBullet(torque));
        break;
    case Rigidbody::ForceMode::Acceleration: // degrees/s² whatever the inertia
        if (const btVector3 w = ToBullet(torque * Mathf::Deg2Rad); !w.isZero())
            object.applyTorque(object.getInvInertiaTensorWorld().inverse() * w);
        break;
    case Rigidbody::ForceMode::Impulse:
        object.applyTorqueImpulse(ToBullet(torque));
        break;
    case Rigidbody::ForceMode::VelocityChange:
        object.setAngularVelocity(object.getAngularVelocity() + ToBullet(torque * Mathf::Deg2Rad) * factor);
        break;
    }
    rigidbody.angularVelocity = FromBullet(object.getAngularVelocity()) * Mathf::Rad2Deg;
    if (body->inBullet) object.activate(true);
}

bool PhysicsWorld::IsBodySleeping(const Rigidbody& rigidbody) const {
    const Impl::Body* body = impl->bodies.Get(rigidbody.handle);
    return body && body->rigidbody == &rigidbody && body->inBullet && !body->object->isActive();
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
    impl->MoveTriggerBodies(clock.deltaTime);
    impl->stepFollows = impl->bodies.Size() > 0;
    impl->PushChanges();
    impl->stepFollows = false;
    // Bullet's step walks every object it holds; static shapes alone never move or touch each other.
    if (impl->bodies.Size() == 0) {
        if (impl->touching.empty()) return;
        impl->CollectPairs(false); // the last body left: what still touched has ended
    } else {
        impl->world.stepSimulation(clock.deltaTime, 0);
        impl->ReadBack();
        impl->CollectPairs(true);
    }
    impl->DispatchEvents();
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

    const Impl::Entry* entry = impl->entries.Get(callback.hitEntry);
    Collider* collider = entry ? impl->Live(*entry) : nullptr;
    if (!collider) return false;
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
