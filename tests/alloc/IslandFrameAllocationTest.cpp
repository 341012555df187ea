// The real island scene, played headless with a finger on the screen, allocates nothing per frame once
// it has warmed up: HUD tweens, the joystick, the camera follow and the services all reuse their memory.
#include "bench/support/CountingAllocator.h"
#include "game/input/InputManager.h"
#include "platform/core/Transform.h"
#include "platform/ui/UISystem.h"
#include "tests/support/GameFixture.h"

#include <gtest/gtest.h>

namespace {

class IslandFrameAllocation : public testing_support::GameFixture {};

TEST_F(IslandFrameAllocation, AHeldDragAllocatesNothingAfterWarmUp) {
    ASSERT_TRUE(StartIsland());
    platform::UISystem& ui = platform::UISystem::Get();
    ui.QueuePointerDown(0, {270, 480});
    RunFrames(2);
    ui.QueuePointerMove(0, {370, 480});
    RunFrames(240);

    bench::AllocationScope scope;
    for (int i = 0; i < 600; ++i) {
        // Sway the finger so the joystick keeps changing.
        ui.QueuePointerMove(0, {370.0f + static_cast<float>(i % 20), 480.0f + static_cast<float>(i % 7)});
        RunFrames(1);
    }
    const uint64_t allocations = scope.Count();
    EXPECT_EQ(allocations, 0u) << "allocations over 600 frames of the island with a finger held";

    // The finger really was driving the game while it was counted.
    ASSERT_TRUE(OrvoTemplate::InputManager::instance);
    EXPECT_GT(OrvoTemplate::InputManager::instance->LastJoystick().x, 0.9f);
}

} // namespace
