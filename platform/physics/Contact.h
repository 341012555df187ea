#pragma once
// Contact: what OnContactEnter/Exit hear of a collision between two solid colliders.
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"

namespace platform {

struct Contact {
    Ref<Collider> collider; // this side's collider, on the object hearing the hook or under its body
    Ref<Collider> other;    // the collider it met
    Vector3 point;          // world position of the deepest touching point (on exit: the last one)
    Vector3 normal;         // unit, pointing out of `other` towards `collider`: the way this side is pushed
};

} // namespace platform
