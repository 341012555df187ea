/*
 * Turns a box's edge lengths and the object's scale into half extents, calling ShapeChanged only
 * when the size really differs.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace platform {

void BoxCollider::SetSize(const Vector3& value) {
    if (size == value) return;
    size = value;
    ShapeChanged();
}

Collider::WorldShape BoxCollider::ComputeWorldShape(const Vector3& lossyScale) const {
    WorldShape shape;
    shape.kind = WorldShape::Kind::Box;
    // Mirrored scales still give non-negative extents: size 2 at scale -3 yields 3.
    shape.halfExtents = {std::fabs(size.x * lossyScale.x) * 0.5f, std::fabs(size.y * lossyScale.y) * 0.5f,
                         std::fabs(size.z * lossyScale.z) * 0.5f};
    return shape;
}

} // namespace platform
