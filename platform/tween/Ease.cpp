/*
 * Maps linear progress to eased progress with one closed formula per curve. EaseAt first settles
 * every input outside the open range 0 to 1, so the formulas see only values strictly inside it
 * and the ends come out exact even where a formula merely gets close. The in-out curves run an In
 * half and then an Out half, each at double speed and half height, meeting at 0.5.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace platform {
namespace {

constexpr float PI = 3.14159265358979323846f;
constexpr float HALF_PI = PI * 0.5f;
constexpr float TWO_PI = PI * 2.0f;

// Four parabolas of equal steepness N, each moved to its own low point. N is D squared, so the
// first reaches 1 at t = 1 / D, and each added constant makes the next piece start at 1 too: at t
// = 2 / D the third gives 0.0625 + 0.9375. Changing one constant alone makes the curve jump.
float OutBounce(float t) {
    constexpr float N = 7.5625f;
    constexpr float D = 2.75f;
    if (t < 1.0f / D) return N * t * t;
    if (t < 2.0f / D) {
        t -= 1.5f / D;
        return N * t * t + 0.75f;
    }
    if (t < 2.5f / D) {
        t -= 2.25f / D;
        return N * t * t + 0.9375f;
    }
    t -= 2.625f / D;
    return N * t * t + 0.984375f;
}

// The same bounce backwards and upside down, so the small hops come first: t = 0.25 gives 1 -
// OutBounce(0.75), about 0.03.
float InBounce(float t) {
    return 1.0f - OutBounce(1.0f - t);
}

float Elastic(float t, float period, bool out) {
    // With the default amplitude of 1 the phase shift is a quarter period.
    const float shift = period / 4.0f;
    // At t = 0 the sine is -1, so the sum is 0. At t = 1 the decay factor is still 2^-10, so this
    // only comes near 1 and relies on EaseAt for the exact end.
    if (out) return std::pow(2.0f, -10.0f * t) * std::sin((t - shift) * TWO_PI / period) + 1.0f;
    t -= 1.0f;
    return -(std::pow(2.0f, 10.0f * t) * std::sin((t - shift) * TWO_PI / period));
}

} // namespace

float EaseAt(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f; // also catches NaN
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InQuad:
        return t * t;
    case Ease::OutQuad:
        return -t * (t - 2.0f);
    case Ease::InOutQuad:
        if (t < 0.5f) return 2.0f * t * t;
        // Rescales the second half to 0 to 1 for the Out formula: t = 0.75 becomes 0.5 and gives
        // 0.875.
        t = 2.0f * t - 1.0f;
        return -0.5f * (t * (t - 2.0f) - 1.0f);
    case Ease::InCubic:
        return t * t * t;
    case Ease::OutCubic:
        t -= 1.0f;
        return t * t * t + 1.0f;
    case Ease::InOutCubic:
        if (t < 0.5f) return 4.0f * t * t * t;
        // The second half runs from -1 up to 0, so the power dies out at the end: t = 0.75 becomes
        // -0.5 and gives 0.9375.
        t = 2.0f * t - 2.0f;
        return 0.5f * (t * t * t + 2.0f);
    case Ease::InQuart:
        return t * t * t * t;
    case Ease::OutQuart:
        t -= 1.0f;
        return -(t * t * t * t - 1.0f);
    case Ease::InOutQuart:
        if (t < 0.5f) return 8.0f * t * t * t * t;
        t = 2.0f * t - 2.0f;
        return -0.5f * (t * t * t * t - 2.0f);
    case Ease::InQuint:
        return t * t * t * t * t;
    case Ease::OutQuint:
        t -= 1.0f;
        return t * t * t * t * t + 1.0f;
    case Ease::InOutQuint:
        if (t < 0.5f) return 16.0f * t * t * t * t * t;
        t = 2.0f * t - 2.0f;
        return 0.5f * (t * t * t * t * t + 2.0f);
    case Ease::InSine:
        return 1.0f - std::cos(t * HALF_PI);
    case Ease::OutSine:
        return std::sin(t * HALF_PI);
    case Ease::InOutSine:
        return -0.5f * (std::cos(PI * t) - 1.0f);
    case Ease::InExpo:
        return std::pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo:
        return 1.0f - std::pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
        if (t < 0.5f) return 0.5f * std::pow(2.0f, 10.0f * (2.0f * t - 1.0f));
        return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (2.0f * t - 1.0f)));
    case Ease::InCirc:
        return 1.0f - std::sqrt(1.0f - t * t);
    case Ease::OutCirc:
        t -= 1.0f;
        return std::sqrt(1.0f - t * t);
    case Ease::InOutCirc:
        if (t < 0.5f) return -0.5f * (std::sqrt(1.0f - 4.0f * t * t) - 1.0f);
        t = 2.0f * t - 2.0f;
        return 0.5f * (std::sqrt(1.0f - t * t) + 1.0f);
    case Ease::InBack: {
        constexpr float S = EASE_BACK_OVERSHOOT;
        // The bracket is negative until t reaches S / (S + 1), about 0.63, which makes the dip
        // below 0 before the rise.
        return t * t * ((S + 1.0f) * t - S);
    }
    case Ease::OutBack: {
        constexpr float S = EASE_BACK_OVERSHOOT;
        t -= 1.0f;
        return t * t * ((S + 1.0f) * t + S) + 1.0f;
    }
    case Ease::InOutBack: {
        constexpr float S = EASE_BACK_OVERSHOOT * 1.525f;
        t *= 2.0f;
        if (t < 1.0f) return 0.5f * (t * t * ((S + 1.0f) * t - S));
        t -= 2.0f;
        return 0.5f * (t * t * ((S + 1.0f) * t + S) + 2.0f);
    }
    case Ease::InElastic:
        return Elastic(t, EASE_ELASTIC_PERIOD, false);
    case Ease::OutElastic:
        return Elastic(t, EASE_ELASTIC_PERIOD, true);
    case Ease::InOutElastic: {
        // Each half plays at double speed, so the period is stretched to keep the wobble count.
        constexpr float P = EASE_ELASTIC_PERIOD * 1.5f;
        if (t < 0.5f) return 0.5f * Elastic(2.0f * t, P, false);
        return 0.5f * Elastic(2.0f * t - 1.0f, P, true) + 0.5f;
    }
    case Ease::InBounce:
        return InBounce(t);
    case Ease::OutBounce:
        return OutBounce(t);
    case Ease::InOutBounce:
        if (t < 0.5f) return InBounce(2.0f * t) * 0.5f;
        return OutBounce(2.0f * t - 1.0f) * 0.5f + 0.5f;
    }
    // Reached only by a value outside the enum, which then behaves as Linear.
    return t;
}

const char* ToString(Ease ease) {
    // Must stay in the order of the enum, because the enum value is used as the index.
    static constexpr const char* NAMES[] = {
        "Linear",    "InQuad",    "OutQuad",    "InOutQuad", "InCubic",   "OutCubic",   "InOutCubic",
        "InQuart",   "OutQuart",  "InOutQuart", "InQuint",   "OutQuint",  "InOutQuint", "InSine",
        "OutSine",   "InOutSine", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
        "InOutCirc", "InBack",    "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
        "InBounce",  "OutBounce", "InOutBounce"};
    const auto index = static_cast<unsigned>(ease);
    return index < sizeof(NAMES) / sizeof(NAMES[0]) ? NAMES[index] : "Unknown";
}

} // namespace platform
