#pragma once
// Light: the scene's directional light (the sun). It shines along its transform's forward, lights lit
// materials with a diffuse term over `ambientColor`, and casts shadows of the renderers that cast them.
// The first active, enabled light (by creation) is used; others are ignored.
#include "platform/core/Behaviour.h"
#include "platform/math/Color.h"

namespace platform {

class Light : public Behaviour {
public:
    Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1;
    Color ambientColor{0.45f, 0.50f, 0.58f, 1}; // light from the sky, everywhere
    bool shadows = true;
    float shadowStrength = 0.6f; // 0: no darkening, 1: shadowed parts get ambient only
    float shadowDistance = 60;   // world units around the view covered by the shadow map

    static Light* Main(); // the light the renderer uses, or none
};

} // namespace platform
