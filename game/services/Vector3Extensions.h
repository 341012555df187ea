#pragma once
// Vector3Extensions: measures and clamps on the ground plane (x and z; height ignored) and a 2D box
// clamp. Stateless.
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

class Vector3Extensions {
public:
    Vector3Extensions() = delete;

    static float DistanceXZ(platform::Vector3 a, platform::Vector3 b);    // both heights taken as 0
    static float SqrDistanceXZ(platform::Vector3 a, platform::Vector3 b); // (b.x − a.x)² + (b.z − a.z)²
    // (inp.x, 0, inp.z), shortened to `clamp` when longer.
    static platform::Vector3 ClampMagnitudeXZ(platform::Vector3 inp, float clamp);
    // Each axis on its own, clamped between min and max. With min above max, a value above max gives
    // max and any other gives min (min 200, max 150: 100 gives 200, 175 gives 150).
    static platform::Vector2 Limit(platform::Vector2 value, platform::Vector2 min, platform::Vector2 max);
};
