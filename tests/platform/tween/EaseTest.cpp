/*
 * Checks EaseAt by calling it directly with a curve and a progress, so no engine has to run. A
 * table pins both ends, the middle and out-of-range input of the listed curves. The other two
 * tests look at what the table cannot show: how far the back and elastic curves overshoot, where
 * the bounce lands, and the symmetry of the in-out family.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace platform;

namespace {

struct EaseCase {
    Ease ease;
    float atHalf;
};

// Values at t = 0.5 worked out from the curves' formulas.
const EaseCase CASES[] = {
    {Ease::Linear, 0.5f},       {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
    {Ease::InOutQuad, 0.5f},    {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
    {Ease::InOutCubic, 0.5f},   {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},
    {Ease::InOutQuart, 0.5f},   {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},
    {Ease::InOutQuint, 0.5f},   {Ease::InSine, 0.29289322f},   {Ease::OutSine, 0.70710678f},
    {Ease::InOutSine, 0.5f},    {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},
    {Ease::InOutExpo, 0.5f},    {Ease::InCirc, 0.13397460f},   {Ease::OutCirc, 0.86602540f},
    {Ease::InOutCirc, 0.5f},    {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
    {Ease::InOutBack, 0.5f},    {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
    {Ease::InOutElastic, 0.5f}, {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},
    {Ease::InOutBounce, 0.5f},
};

} // namespace

TEST(Ease, EndsAndMiddleOfEveryCurve) {
    for (const EaseCase& c : CASES) {
        SCOPED_TRACE(ToString(c.ease));
        // The ends are compared exactly, with no tolerance, because the tween tests expect a
        // finished tween to sit exactly on its target.
        EXPECT_EQ(EaseAt(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(EaseAt(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(EaseAt(c.ease, 0.5f), c.atHalf, 1e-5f);
        // Outside [0, 1] the progress is clamped, so nothing runs past its end.
        EXPECT_EQ(EaseAt(c.ease, -0.5f), 0.0f);
        EXPECT_EQ(EaseAt(c.ease, 2.0f), 1.0f);
        // NaN compares false with any number, so it needs a defined answer of its own: the start
        // of the curve.
        EXPECT_EQ(EaseAt(c.ease, std::nanf("")), 0.0f);
    }
}

TEST(Ease, CharacteristicShapes) {
    float backPeak = 0, backDip = 0, elasticPeak = 0;
    for (int i = 1; i < 1000; ++i) {
        // Steps of 0.001 may miss the true peak slightly, which the 2e-3 tolerances below absorb.
        const float t = i / 1000.0f;
        backPeak = std::max(backPeak, EaseAt(Ease::OutBack, t));
        backDip = std::min(backDip, EaseAt(Ease::InBack, t));
        elasticPeak = std::max(elasticPeak, EaseAt(Ease::OutElastic, t));
    }
    // The 1.70158 overshoot is the classic 10 %.
    EXPECT_NEAR(backPeak, 1.1f, 2e-3f);
    EXPECT_NEAR(backDip, -0.1f, 2e-3f);
    EXPECT_GT(elasticPeak, 1.3f);
    // Bounce lands for the first time at 1 / 2.75 and bounces lower each time after.
    EXPECT_NEAR(EaseAt(Ease::OutBounce, 1 / 2.75f), 1.0f, 1e-5f);
    EXPECT_NEAR(EaseAt(Ease::OutBounce, 2 / 2.75f), 1.0f, 1e-5f);
    // Halfway between the two landings is the top of that bounce, a quarter below the end value.
    EXPECT_NEAR(EaseAt(Ease::OutBounce, 1.5f / 2.75f), 0.75f, 1e-5f);
    // Elastic swings with a period of 0.3: crossings of 1 come 0.15 apart.
    EXPECT_NEAR(EaseAt(Ease::OutElastic, 0.075f + 0.15f), 1.0f, 1e-5f);
    EXPECT_NEAR(EaseAt(Ease::OutElastic, 0.075f + 0.30f), 1.0f, 1e-5f);
}

TEST(Ease, InOutCurvesArePointSymmetric) {
    const Ease inOut[] = {Ease::InOutQuad,    Ease::InOutCubic, Ease::InOutQuart, Ease::InOutQuint,
                          Ease::InOutSine,    Ease::InOutExpo,  Ease::InOutCirc,  Ease::InOutBack,
                          Ease::InOutElastic, Ease::InOutBounce};
    for (Ease ease : inOut) {
        SCOPED_TRACE(ToString(ease));
        // The pairs mirror around the middle: InOutQuad gives 0.02 at 0.1 and 0.98 at 0.9, which
        // add up to 1.
        for (float t : {0.1f, 0.23f, 0.4f})
            EXPECT_NEAR(EaseAt(ease, t) + EaseAt(ease, 1 - t), 1.0f, 1e-4f);
    }
}
