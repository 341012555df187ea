#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <string>

namespace platform {

using namespace bullet_shapes;

PhysicsWorld::Impl::Impl() {
    world.setGravity({0, -9.81f, 0});
    SmoothMeshContacts();
    world.setForceUpdateAllAabbs(false);
    layerCollisions.fill(~0u);
    layerFilter.impl = this;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&layerFilter);
    queryObject.setCollisionShape(&queryShape);
    if (Engine* engine = Engine::CurrentOrNull()) watchBit = engine->AddTransformWatcher(*this);
}

PhysicsWorld::Impl::~Impl() {
    if (Engine* engine = Engine::CurrentOrNull()) engine->RemoveTransformWatcher(*this);
    entries.ForEach([this](Handle, Entry& entry) { TakeOut(entry); });
    bodies.ForEach([this](Handle, Body& body) {
        if (body.inBullet) world.removeRigidBody(body.object.get());
    });
}

// Reported once per change after the sync read the placement, for the transform itself or an
// ancestor; each collider on it is queued once.
void PhysicsWorld::Impl::TransformMoved(Transform& transform) {
    if (writingBack) return; // a body's own placement, and the children it carries with it
    TransformLink* link = LinkOf(transform.Id());
    if (!link) return;
    Body* body = bodies.Get(link->body);
    if (body) QueueBody(link->body, *body, true);
    for (Handle h = link->first; Entry* entry = entries.Get(h); h = entry->nextOnTransform)
        if (!(body && CarriedBy(*entry, link->body))) Queue(h, *entry);
}

PhysicsWorld::Impl::TransformLink& PhysicsWorld::Impl::LinkFor(Transform& transform) {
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

void PhysicsWorld::Impl::Link(Handle handle, Entry& entry, Transform& transform) {
    const ObjectId id = transform.Id();
    TransformLink& link = LinkFor(transform);
    entry.transformId = id;
    entry.nextOnTransform = link.first;
    link.first = handle;
}

// Leaves the transform's list; true when the transform has no collider left.
bool PhysicsWorld::Impl::Unlink(Handle handle, const Entry& entry) {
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

bool PhysicsWorld::Impl::UnlinkBody(const Body& body) {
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
void PhysicsWorld::Impl::AddStatic(btCollisionObject& object, int group, int mask) {
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    object.setBroadphaseHandle(broadphase.createProxy(min, max, object.getCollisionShape()->getShapeType(),
                                                      &object, group, mask, &dispatcher));
}

void PhysicsWorld::Impl::TakeOut(Entry& entry) {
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
void PhysicsWorld::Impl::Drop(Handle handle, Entry& entry) {
    Detach(handle, entry);
    Accept(handle, entry);
    entries.Remove(handle);
}

// Takes the collider out of Bullet, whether it is its own object or a child of a body.
void PhysicsWorld::Impl::Detach(Handle handle, Entry& entry) {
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
void PhysicsWorld::Impl::DropBody(Handle handle, Body& body) {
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
void PhysicsWorld::Impl::Reject(Handle handle, Entry& entry, const Collider& collider) {
    Detach(handle, entry);
    if (entry.rejected) return;
    entry.rejected = true;
    rejected.push_back(handle);
    Log::Error("MeshCollider '" + std::string(collider.GetSceneObject().ObjectName()) +
                   "' is on or under a Rigidbody: mesh colliders are static only, so it is left out of "
                   "the physics world",
               &collider.GetSceneObject());
}

void PhysicsWorld::Impl::Accept(Handle handle, Entry& entry) {
    if (!entry.rejected) return;
    entry.rejected = false;
    rejected.erase(std::remove(rejected.begin(), rejected.end(), handle), rejected.end());
}

void PhysicsWorld::Impl::ReleaseBody(Handle handle, Body& body) {
    Rigidbody* rigidbody = Live(body);
    if (UnlinkBody(body) && rigidbody) rigidbody->GetTransform().Watch(watchBit, false);
    DropBody(handle, body);
}

// The nearest body up the parents, the collider's own object first.
Handle PhysicsWorld::Impl::BodyFor(const Collider& collider) const {
    for (Transform* t = &collider.GetTransform(); t; t = t->Parent())
        if (const Rigidbody* rigidbody = t->GetSceneObject().GetComponent<Rigidbody>();
            rigidbody && rigidbody->handle && bodies.Get(rigidbody->handle))
            return rigidbody->handle;
    return {};
}

void PhysicsWorld::Impl::Release(Handle handle, Entry& entry) {
    DropPairs(handle);
    Collider* collider = Live(entry);
    if (Unlink(handle, entry) && collider) collider->GetTransform().Watch(watchBit, false);
    Drop(handle, entry);
}

} // namespace platform
