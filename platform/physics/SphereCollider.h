#pragma once
// SphereCollider: a ball; under non-uniform scale it takes the largest axis, so it stays a ball.
#include "platform/physics/Collider.h"

namespace platform {

class SphereCollider : public Collider {
public:
    float Radius() const { return radius; } // before the object's scale
    void SetRadius(float value);

    WorldShape ComputeWorldShape(const Vector3& lossyScale) const override;

private:
    float radius = 0.5f;
};

} // namespace platform
