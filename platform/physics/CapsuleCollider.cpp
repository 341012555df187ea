/*
 * Turns a capsule's own size into world units under the object's scale, and passes size changes on
 * through ShapeChanged.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace platform {

void CapsuleCollider::SetRadius(float value) {
    if (radius == value) return;
    radius = value;
    ShapeChanged();
}

void CapsuleCollider::SetHeight(float value) {
    if (height == value) return;
    height = value;
    ShapeChanged();
}

Collider::WorldShape CapsuleCollider::ComputeWorldShape(const Vector3& lossyScale) const {
    WorldShape shape;
    shape.kind = WorldShape::Kind::Capsule;
    shape.radius = std::fabs(radius) * std::max(std::fabs(lossyScale.x), std::fabs(lossyScale.z));
    // Never below one diameter: radius 0.5, height 2 and scale (3, 1, 1) give radius 1.5 and
    // height max(2, 3) = 3.
    shape.height = std::max(std::fabs(height * lossyScale.y), 2 * shape.radius);
    return shape;
}

} // namespace platform
