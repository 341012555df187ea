#pragma once
// CapsuleCollider: a capsule along the object's y axis. `height` runs from the bottom of the lower cap
// to the top of the upper one; a height below twice the radius makes a ball. The radius scales with
// the larger of the x and z scales, the height with the y scale.
#include "platform/physics/Collider.h"

namespace platform {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f; // before the object's scale
    float height = 2;    // before the object's scale, caps included

    WorldShape ComputeWorldShape(const Vector3& lossyScale) const override;
};

} // namespace platform
