/*
 * Lets game objects take part in a Bullet simulation. Colliders and bodies join as pooled records
 * reached by handle, and joining or changing mostly just queues them; a later sync pushes the
 * queued work into Bullet. Velocities, forces and torques skip that queue and go straight to the
 * Bullet object. The physics phase then runs sync, step, read-back, pair collection and event
 * hooks in that order, each part relying on the one before. The layer matrix decides which pairs
 * may form, so changing it also repairs the pairs Bullet already holds.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"

#include <string>

namespace platform {

using namespace bullet_shapes;

// The phase is registered by reference while the world is already on the heap, so handing the
// pointer on as an EngineSystem leaves that reference valid.
const BuiltInSystemMaker physicsMaker(BuiltInSystem::Physics, [] {
    auto world = std::make_unique<PhysicsWorld>();
    Engine::Current().RegisterPhase(*world, FramePhase::PhysicsStep);
    return std::unique_ptr<EngineSystem>(std::move(world));
});

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}
// Defined here because the unique_ptr can destroy Impl only where its full type is known; the
// header just declares it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Find() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->BuiltIn<PhysicsWorld>() : nullptr;
}

PhysicsWorld& PhysicsWorld::Get() {
    return *Engine::Current().BuiltIn<PhysicsWorld>();
}

void PhysicsWorld::Add(Collider& collider) {
    // A handle counts only when its entry points back at this very collider; a stale or foreign
    // one falls through and gets a fresh entry.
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
    // HandleOf rebuilds the handle from these two indices, which is how a Bullet hit or pair leads
    // back to the entry. The third index is left unmarked, which tells the object from a body's.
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
    // Cleared whether or not the entry matches, so a second call finds nothing; the copy above is
    // what the release works with.
    collider.handle = {};
    Impl::Entry* entry = impl->entries.Get(handle);
    if (entry && entry->collider == &collider) impl->Release(handle, *entry);
}

bool PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Both numbers serve as array index and shift count, so a value outside the range must not get
    // past here.
    if (a < 0 || a >= LayerMask::LAYER_COUNT || b < 0 || b >= LayerMask::LAYER_COUNT) {
        Log::Error("Physics.IgnoreLayerCollision: layers are 0..31, not " + std::to_string(a) + " and " +
                   std::to_string(b));
        return false;
    }
    // Already as asked, which counts as success and saves walking the pairs or rebuilding proxies.
    if (impl->LayersMeet(a, b) == !ignore) return true;
    const auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
    if (ignore) {
        // The matrix is kept symmetric so LayersMeet gives the same answer in either order:
        // ignoring 3 and 5 clears bit 5 of [3] and bit 3 of [5]. With a equal to b the same bit is
        // cleared twice, harmlessly.
        impl->layerCollisions[ua] &= ~(1u << b);
        impl->layerCollisions[ub] &= ~(1u << a);
        // Pairs already formed would go on touching; take them apart now.
        struct Split final : btOverlapCallback {
            const Impl* impl;
            explicit Split(const Impl* impl) : impl(impl) {}
            bool processOverlap(btBroadphasePair& pair) override {
                // Returning true tells Bullet to remove the pair. The test reads the matrix, so
                // the bits have to be cleared before this walk.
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
            if (objects[i]->getUserIndex3() == Impl::BODY_MARK && !objects[i]->isStaticOrKinematicObject())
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
    // Moving a spare list in takes over its buffer, and clear() keeps the capacity. When the
    // spares run out, the remaining lists simply start empty.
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
    // There is no motion state, so Bullet reports no poses by itself and they are copied in and
    // out around the step. Inertia starts at zero as the compound has no parts yet; shapeDirty
    // starts true, so the mass properties are redone.
    body.object = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
        rigidbody.mass, nullptr, body.compound.get(), btVector3(0, 0, 0)));
    body.object->setUserIndex(static_cast<int>(handle.index));
    body.object->setUserIndex2(static_cast<int>(handle.generation));
    // Without this mark the two indices above would be looked up among the collider entries
    // instead of the bodies.
    body.object->setUserIndex3(Impl::BODY_MARK);
    body.object->setLinearVelocity(ToBullet(rigidbody.velocity));
    // Rigidbody holds degrees per second and Bullet radians: 180 becomes about 3.14.
    body.object->setAngularVelocity(ToBullet(rigidbody.angularVelocity * Mathf::Deg2Rad));
    Transform& transform = rigidbody.GetTransform();
    Impl::TransformLink& link = impl->LinkFor(transform);
    body.transformId = transform.Id();
    // Colliders on the same transform share this link, so it may already hold their chain; only
    // the body field is set.
    link.body = handle;
    impl->QueueBody(handle, body);
    // Colliders already on or under it now belong to it, unless a nearer body holds them. The list is
    // kept, so a pooled body switched on again allocates nothing.
    std::vector<Collider*>& colliders = impl->bodyColliders;
    colliders.clear();
    rigidbody.GetSceneObject().GetComponentsInChildren(colliders);
    // ColliderChanged just queues, and passes over colliders that have no entry in this world.
    for (Collider* collider : colliders)
        ColliderChanged(*collider);
    // Drops the raw pointers so none outlives this call, while the capacity stays.
    colliders.clear();
}

void PhysicsWorld::RemoveBody(Rigidbody& rigidbody) {
    const Handle handle = rigidbody.handle;
    rigidbody.handle = {};
    Impl::Body* body = impl->bodies.Get(handle);
    if (body && body->rigidbody == &rigidbody) impl->ReleaseBody(handle, *body);
}

// Queues with `moved` false, which also clears movedOnly on a body already queued for a move, so
// the next push does not take the change for a mere move.
void PhysicsWorld::BodyChanged(Rigidbody& rigidbody) {
    if (Impl::Body* body = impl->bodies.Get(rigidbody.handle); body && body->rigidbody == &rigidbody)
        impl->QueueBody(rigidbody.handle, *body);
}

void PhysicsWorld::SetBodyVelocity(Rigidbody& rigidbody) {
    Impl::Body* body = impl->bodies.Get(rigidbody.handle);
    if (!body || body->rigidbody != &rigidbody) return;
    body->object->setLinearVelocity(ToBullet(rigidbody.velocity));
    body->object->setAngularVelocity(ToBullet(rigidbody.angularVelocity * Mathf::Deg2Rad));
    // Bullet does not integrate a sleeping body, so the new velocity would have no effect until
    // something else woke it.
    if (!rigidbody.kinematic && body->inBullet) body->object->activate(true);
}

void PhysicsWorld::AddBodyForce(Rigidbody& rigidbody, const Vector3& newtons) {
    Impl::Body* body = impl->bodies.Get(rigidbody.handle);
    if (!body || body->rigidbody != &rigidbody || rigidbody.kinematic) return;
    // Bullet adds forces up until the step, which applies and then clears them, so several calls
    // in one frame sum.
    body->object->applyCentralForce(ToBullet(newtons));
    if (body->inBullet) body->object->activate(true);
}

void PhysicsWorld::AddBodyTorque(Rigidbody& rigidbody, const Vector3& torque, Rigidbody::ForceMode mode) {
    Impl::Body* body = impl->bodies.Get(rigidbody.handle);
    if (!body || body->rigidbody != &rigidbody || rigidbody.kinematic) return;
    btRigidBody& object = *body->object;
    // Bullet applies this per-axis factor itself in applyTorque and applyTorqueImpulse, but not in
    // setAngularVelocity, so VelocityChange multiplies by it to respect locked axes.
    const btVector3 factor = object.getAngularFactor();
    switch (mode) {
    case Rigidbody::ForceMode::Force:
        object.applyTorque(ToBullet(torque));
        break;
    case Rigidbody::ForceMode::Acceleration: // degrees/s² whatever the inertia
        // Bullet will multiply the torque by the inverse inertia, so it is scaled by the inertia
        // first. With inertia 2 about an axis, 90 degrees/s² is 1.571 rad/s², applied as torque
        // 3.142, which Bullet halves back to 1.571.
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
    // Impulse and VelocityChange alter the spin at once. Without this copy the field would keep
    // the old value, and the next SetBodyVelocity, which writes both velocities, would undo the
    // change.
    rigidbody.angularVelocity = FromBullet(object.getAngularVelocity()) * Mathf::Rad2Deg;
    if (body->inBullet) object.activate(true);
}

bool PhysicsWorld::IsBodySleeping(const Rigidbody& rigidbody) const {
    const Impl::Body* body = impl->bodies.Get(rigidbody.handle);
    // A body still waiting to enter Bullet is reported as not sleeping.
    return body && body->rigidbody == &rigidbody && body->inBullet && !body->object->isActive();
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (Impl::Entry* entry = impl->entries.Get(collider.handle); entry && entry->collider == &collider)
        impl->Queue(collider.handle, *entry);
}

size_t PhysicsWorld::ColliderCount() const {
    // Counts entries, so colliders awaiting their first sync and meshes kept out of Bullet are
    // included.
    return impl->entries.Size();
}

const PhysicsWorld::SyncCounts& PhysicsWorld::Counts() const {
    return impl->counts;
}

void PhysicsWorld::SyncColliders() {
    impl->PushChanges();
}

void PhysicsWorld::RunPhase(FramePhase, const Clock& clock) {
    // Comes before the sync so that moves made here are pushed in for this same step.
    impl->MoveTriggerBodies(clock.deltaTime);
    // Set just for the sync below, and only when a step will really follow. It is cleared again
    // before any hook can run a query, whose own sync must not assume a step.
    impl->stepFollows = impl->bodies.Size() > 0;
    impl->PushChanges();
    impl->stepFollows = false;
    // Bullet's step walks every object it holds; static shapes alone never move or touch each other.
    if (impl->bodies.Size() == 0) {
        if (impl->touching.empty()) return;
        impl->CollectPairs(false); // the last body left: what still touched has ended
    } else {
        // Zero substeps makes Bullet advance once by the whole deltaTime instead of in fixed
        // slices: a 0.02 s frame is one 0.02 s step.
        impl->world.stepSimulation(clock.deltaTime, 0);
        // Read back before the hooks run, so they see transforms where the step left them.
        impl->ReadBack();
        impl->CollectPairs(true);
    }
    // Last, because hooks run game code that may add, remove or query colliders; by now the step
    // is over and the pair lists are complete.
    impl->DispatchEvents();
}

} // namespace platform
