#include "game/services/Vector3Extensions.h"

using platform::Vector2;
using platform::Vector3;

namespace {

// The maximum is tested first: that only matters for a box whose minimum exceeds its maximum, where
// values above the maximum give the maximum and all others the minimum.
float LimitAxis(float value, float min, float max) {
    if (value > max) return max;
    if (value < min) return min;
    return value;
}

} // namespace

float Vector3Extensions::DistanceXZ(Vector3 a, Vector3 b) {
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

float Vector3Extensions::SqrDistanceXZ(Vector3 a, Vector3 b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return dx * dx + dz * dz;
}

Vector3 Vector3Extensions::ClampMagnitudeXZ(Vector3 inp, float clamp) {
    return Vector3::ClampMagnitude({inp.x, 0, inp.z}, clamp);
}

Vector2 Vector3Extensions::Limit(Vector2 value, Vector2 min, Vector2 max) {
    return {LimitAxis(value.x, min.x, max.x), LimitAxis(value.y, min.y, max.y)};
}
