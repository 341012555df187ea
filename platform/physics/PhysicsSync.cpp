#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"

#include <algorithm>
#include <limits>

namespace platform {

using namespace bullet_shapes;

// The one place where placements go into Bullet: each collider queued since the last sync, once.
// Reading the placement re-arms its transform's report.
void PhysicsWorld::Impl::PushChanges() {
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

// Writes what differs from what Bullet holds; rebuilds the shape only when its size changed, so a
// moving scene allocates nothing.
void PhysicsWorld::Impl::Push(Handle handle, Entry& entry, const Collider& collider) {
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
        collider.Center() == entry.center && KeepsShape(entry.matrix, matrix) &&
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
void PhysicsWorld::Impl::PushBody(Body& body, const Rigidbody& rigidbody) {
    ++counts.synced;
    const bool kinematic = rigidbody.kinematic;
    // A kinematic body that only moved keeps its settings: each setter queues its body anew, and
    // Bullet applies no gravity to a kinematic body.
    if (!(body.movedOnly && body.inBullet && !body.shapeDirty && kinematic && body.kinematic))
        PushSettings(body, rigidbody);
    PlaceBody(body, rigidbody);
}

void PhysicsWorld::Impl::PushSettings(Body& body, const Rigidbody& rigidbody) {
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
}

void PhysicsWorld::Impl::PlaceBody(Body& body, const Rigidbody& rigidbody) {
    btRigidBody& object = *body.object;
    const bool kinematic = rigidbody.kinematic;
    const Transform& transform = rigidbody.GetTransform();
    const Matrix4x4& matrix = transform.LocalToWorldMatrix();
    if (body.placed && matrix == body.matrix) return;
    // Parts on the body's own transform are not queued by its moves; a move that scaled them is
    // theirs too.
    if (!body.placed || !KeepsShape(body.matrix, matrix)) QueueCarried(body);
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

void PhysicsWorld::Impl::QueueCarried(Body& body) {
    const Rigidbody* rigidbody = Live(body);
    if (!rigidbody) return;
    const ObjectId transform = rigidbody->GetTransform().Id();
    for (const Handle h : body.children)
        if (Entry* entry = entries.Get(h); entry && entry->transformId == transform) Queue(h, *entry);
}

void PhysicsWorld::Impl::QueueFollowers(Body& body) {
    for (const Handle h : body.followers)
        if (Entry* entry = entries.Get(h)) Queue(h, *entry);
}

// A dynamic body that carries only triggers has nothing for Bullet to simulate, yet it must still
// fly (a bullet is a trigger on a body): it moves by its own velocity, and gravity when it uses it.
void PhysicsWorld::Impl::MoveTriggerBodies(float dt) {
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
void PhysicsWorld::Impl::ReadBack() {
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

} // namespace platform
