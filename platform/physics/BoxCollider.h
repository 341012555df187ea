#pragma once
// BoxCollider: an oriented box, `size` across in the object's own axes.
#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider : public Collider {
public:
    Vector3 size{1, 1, 1}; // full edge lengths, before the object's scale

    WorldShape ComputeWorldShape(const Vector3& lossyScale) const override;
};

} // namespace platform
