#pragma once
// BoxCollider: an oriented box, `Size()` across in the object's own axes.
#include "platform/physics/Collider.h"

namespace platform {

class BoxCollider : public Collider {
public:
    const Vector3& Size() const { return size; } // full edge lengths, before the object's scale
    void SetSize(const Vector3& value);

    WorldShape ComputeWorldShape(const Vector3& lossyScale) const override;

private:
    Vector3 size{1, 1, 1};
};

} // namespace platform
