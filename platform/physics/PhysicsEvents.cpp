/*
 * Turns the pairs that began or ended touching in the last step into calls on game behaviours.
 * DispatchEvents walks the ends and begins that CollectPairs left, Dispatch picks the trigger or
 * contact hook and addresses both sides in turn, and Tell finds the behaviours that listen.
 * Callbacks are game code and may remove colliders, so pairs carry handles that are looked up
 * again before each call.
 */
#include "platform/physics/PhysicsWorldImpl.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Contact.h"

namespace platform {

using namespace bullet_shapes;

// The hook on every behaviour of the side's object that uses it, and on its body's object when
// that is another; a callback may destroy or switch off either collider, which silences the rest.
template <class Call>
void PhysicsWorld::Impl::Tell(Handle self, Handle other, Behaviour::Hook hook, Call&& call) {
    // Round 0 is the collider's own object, round 1 its body's. Each round starts from the handle,
    // since a callback in round 0 may have removed the entry or detached it from its body.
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
        // Kept by value, because after a callback the object may be gone and its pointer must not
        // be read.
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
            // Ends this object's loop only; the next round looks the collider up again.
            if (Object::Find(objectId) != object) break;
        }
    }
}

void PhysicsWorld::Impl::Dispatch(const Pair& pair, bool enter) {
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
        // The pair's normal points out of b towards a, so each side gets one pointing at itself: a
        // crate resting on the ground hears (0, 1, 0) and the ground (0, -1, 0).
        const Vector3 normal = sideA ? pair.normal : -pair.normal;
        const auto call = [&](Behaviour& behaviour, Collider& me, Collider& them) {
            // For an end, point and normal are those of the last step in which the pair still
            // touched.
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
void PhysicsWorld::Impl::DispatchEvents() {
    for (const Pair& pair : ends)
        Dispatch(pair, false);
    for (const Pair& pair : begins)
        Dispatch(pair, true);
}

} // namespace platform
