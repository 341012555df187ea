// Animated characters in steady state allocate nothing: blends driven by floats, transitions on
// triggers with cross-fades, clip events calling back, and hand IK and look-at set every frame.
#include "bench/support/CountingAllocator.h"
#include "platform/core/Engine.h"
#include "tests/alloc/AnimatedCrowd.h"

#include <gtest/gtest.h>

namespace {

using animatedcrowd::FRAME;

TEST(AnimationAllocation, AnimatedCharactersAllocateNothingAfterWarmUp) {
    platform::Engine engine;
    const std::vector<animatedcrowd::Driver*> drivers = animatedcrowd::Build(50);
    for (int i = 0; i < 120; ++i)
        engine.RunFrame(FRAME);
    const int swingsBefore = drivers[0]->swings;

    bench::AllocationScope scope;
    for (int i = 0; i < 600; ++i)
        engine.RunFrame(FRAME);
    EXPECT_EQ(scope.Count(), 0u) << "allocations over 600 frames";
    EXPECT_EQ(drivers[0]->swings - swingsBefore, 10) << "a chop swing every second, counted";
}

} // namespace
