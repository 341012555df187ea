#pragma once
// SphereCollider: a ball; under non-uniform scale it takes the largest axis, so it stays a ball.
#include "platform/physics/Collider.h"

namespace platform {

class SphereCollider : public Collider {
public:
    float radius = 0.5f; // before the object's scale

    WorldShape ComputeWorldShape(const Vector3& lossyScale) const override;
};

} // namespace platform
