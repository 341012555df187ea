#pragma once
// RaycastHit: what a ray query found. A default one (no collider) stands for "nothing was hit".
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/math/Vector3.h"
#include "platform/physics/Collider.h"

namespace platform {

struct RaycastHit {
    Vector3 point;            // world position where the ray met the surface
    Vector3 normal;           // the surface's outward unit normal there
    float distance = 0;       // from the ray's origin, world units
    Ref<Collider> collider;   // none when nothing was hit
    Ref<Transform> transform; // the hit collider's transform
    int triangleIndex = -1;   // a MeshCollider's triangle (its indices start at 3 × this); -1 otherwise

    explicit operator bool() const { return static_cast<bool>(collider); }
};

} // namespace platform
