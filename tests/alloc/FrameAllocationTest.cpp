// Steady-state frames allocate nothing: counted with the counting operator new linked into this binary.
#include "BusyScene.h"

#include "bench/support/CountingAllocator.h"
#include "platform/core/Engine.h"
#include "platform/core/Scheduler.h"

#include <gtest/gtest.h>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

TEST(FrameAllocation, BusySceneFramesAllocateNothingAfterWarmUp) {
    platform::Engine engine;
    busyscene::Scene scene = busyscene::Build(2000);
    // Long enough for every buffer to reach its working size: the longest period is under half a second.
    for (int i = 0; i < 240; ++i)
        engine.RunFrame(FRAME);

    bench::AllocationScope scope;
    for (int i = 0; i < 600; ++i)
        engine.RunFrame(FRAME);
    const uint64_t allocations = scope.Count();

    EXPECT_EQ(allocations, 0u) << "allocations over 600 frames";
    // The scene really was busy while it was counted.
    ASSERT_TRUE(scene.hub);
    EXPECT_EQ(scene.hub->raised, 840);
    std::vector<busyscene::Worker*> workers;
    engine.GetScene().FindObject("Workers")->GetComponentsInChildren<busyscene::Worker>(workers);
    ASSERT_EQ(workers.size(), 2000u);
    int64_t loops = 0, invokes = 0, timers = 0, heard = 0, own = 0;
    for (auto* w : workers) {
        loops += w->routineLoops;
        invokes += w->invokes;
        timers += w->timers;
        heard += w->ticksHeard;
        own += w->ownHeard;
    }
    EXPECT_GT(loops, 2000 * 10);
    EXPECT_GT(invokes, 2000 * 20);
    EXPECT_GT(timers, 200 * 20);
    EXPECT_EQ(heard, 2000 * 840); // subscribed in OnStart, before the first frame's event
    EXPECT_EQ(own, 2000 * 840);
    EXPECT_EQ(engine.GetScheduler().RoutineCount(), 2001u); // the workers and the timer service
}

} // namespace
