#pragma once
// CapsuleCollider: a capsule along the object's y axis. The height runs from the bottom of the lower
// cap to the top of the upper one; a height below twice the radius makes a ball. The radius scales with
// the larger of the x and z scales, the height with the y scale.
#include "platform/physics/Collider.h"

namespace platform {

class CapsuleCollider : public Collider {
public:
    float Radius() const { return radius; } // before the object's scale
    void SetRadius(float value);
    float Height() const { return height; } // before the object's scale, caps included
    void SetHeight(float value);

    WorldShape ComputeWorldShape(const Vector3& lossyScale) const override;

private:
    float radius = 0.5f;
    float height = 2;
};

} // namespace platform
