// Steady-state frames allocate nothing: counted with the counting allocator linked into this binary,
// which sees malloc and operator new alike on every thread.
#include "BusyScene.h"

#include "bench/support/CountingAllocator.h"
#include "platform/core/Engine.h"
#include "platform/core/Scheduler.h"

#include <gtest/gtest.h>

namespace {

constexpr float FRAME = 1.0f / 60.0f;
// Long enough for every pool to reach its size: holders, waits and handler lists grow only when the
// phases of 2,000 different periods line up worse than ever before.
constexpr int WARM_UP = 2000;
constexpr int COUNTED = 3000;

struct Totals {
    int64_t loops = 0, invokes = 0, timers = 0, heard = 0, own = 0;
};

Totals Sum(const std::vector<busyscene::Worker*>& workers) {
    Totals t;
    for (auto* w : workers) {
        t.loops += w->routineLoops;
        t.invokes += w->invokes;
        t.timers += w->timers;
        t.heard += w->ticksHeard;
        t.own += w->ownHeard;
    }
    return t;
}

TEST(FrameAllocation, BusySceneFramesAllocateNothingAfterWarmUp) {
    platform::Engine engine;
    busyscene::Scene scene = busyscene::Build(2000);
    for (int i = 0; i < WARM_UP; ++i)
        engine.RunFrame(FRAME);
    std::vector<busyscene::Worker*> workers;
    engine.GetScene().FindObject("Workers")->GetComponentsInChildren<busyscene::Worker>(workers);
    ASSERT_EQ(workers.size(), 2000u);
    const Totals before = Sum(workers);

    bench::AllocationScope scope;
    for (int i = 0; i < COUNTED; ++i)
        engine.RunFrame(FRAME);
    const uint64_t allocations = scope.Count(), driverAllocations = scope.DriverCount();

    EXPECT_EQ(allocations, 0u) << "allocations over " << COUNTED << " frames";
    EXPECT_EQ(driverAllocations, 0u) << "headless, nothing is a driver's";
    // The scene really was busy while it was counted (50 s of game time): every routine went round,
    // every delayed call and every timer re-armed itself inside its own callback, many times.
    ASSERT_TRUE(scene.hub);
    EXPECT_EQ(scene.hub->raised, WARM_UP + COUNTED);
    const Totals after = Sum(workers);
    EXPECT_GT(after.loops - before.loops, 2000 * 50);
    EXPECT_GT(after.invokes - before.invokes, 2000 * 100);
    EXPECT_GT(after.timers - before.timers, 200 * 100);
    EXPECT_EQ(after.heard - before.heard, 2000 * COUNTED);
    EXPECT_EQ(after.own - before.own, 2000 * COUNTED);
    EXPECT_EQ(engine.GetScheduler().RoutineCount(), 2001u); // the workers and the timer service
}

} // namespace
