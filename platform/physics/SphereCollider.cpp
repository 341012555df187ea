/*
 * Turns a sphere's radius and its object's scale into a world-space ball.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace platform {

void SphereCollider::SetRadius(float value) {
    if (radius == value) return;
    radius = value;
    ShapeChanged();
}

Collider::WorldShape SphereCollider::ComputeWorldShape(const Vector3& lossyScale) const {
    WorldShape shape;
    shape.kind = WorldShape::Kind::Sphere;
    // Signs are dropped: scale (1, -3, 2) gives 3, so radius 0.5 becomes 1.5.
    const float scale = std::max({std::fabs(lossyScale.x), std::fabs(lossyScale.y), std::fabs(lossyScale.z)});
    shape.radius = std::fabs(radius) * scale;
    return shape;
}

} // namespace platform
