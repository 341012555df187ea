#pragma once
// Easing curves: progress t in [0, 1] to eased progress. 0 maps to 0 and 1 to 1; Back and Elastic
// overshoot in between.
#include <cstdint>

namespace platform {

enum class Ease : uint8_t {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Back overshoots by this much (about 10 %).
inline constexpr float EASE_BACK_OVERSHOOT = 1.70158f;
// Elastic's period as a share of the duration.
inline constexpr float EASE_ELASTIC_PERIOD = 0.3f;

// t outside [0, 1] is clamped.
float EaseAt(Ease ease, float t);
const char* ToString(Ease ease);

} // namespace platform
