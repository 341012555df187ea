// The real island scene, played with a finger on the screen, allocates nothing per frame once it has
// warmed up: HUD tweens, the joystick, the camera follow, physics and the services all reuse their
// memory. Headless, and drawn with GL offscreen, where only the driver may allocate.
#include "bench/support/CountingAllocator.h"
#include "game/input/InputManager.h"
#include "platform/device/Device.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UISystem.h"
#include "tests/support/GameFixture.h"
#include "tests/support/NeedsGL.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int WARM_UP = 2000;
constexpr int COUNTED = 3000;
// A GL frame costs a software renderer ~10 ms here; the render lists reach their size in a few frames,
// and 900 counted frames still span three purges of the backend's caches.
constexpr int GL_WARM_UP = 600;
constexpr int GL_COUNTED = 900;

class IslandFrameAllocation : public testing_support::GameFixture {
protected:
    testing_support::OffscreenGL gl;

    void TearDown() override {
        gl.Close(); // the backend needs the window and the engine while it goes
        GameFixture::TearDown();
    }

    // Touches down, drags right and holds, swaying the finger so the joystick keeps changing.
    struct Counts {
        uint64_t ours, driver;
    };
    Counts PlayHeldDrag(int warmUp, int counted) {
        platform::UISystem& ui = platform::UISystem::Get();
        ui.QueuePointerDown(0, {270, 480});
        RunFrames(2);
        auto sway = [&ui](int i) {
            ui.QueuePointerMove(0, {370.0f + static_cast<float>(i % 20), 480.0f + static_cast<float>(i % 7)});
        };
        for (int i = 0; i < warmUp; ++i) {
            sway(i);
            RunFrames(1);
        }
        bench::AllocationScope scope;
        for (int i = 0; i < counted; ++i) {
            sway(i);
            RunFrames(1);
        }
        return {scope.Count(), scope.DriverCount()};
    }

    void ExpectTheFingerDroveTheGame() {
        ASSERT_TRUE(OrvoTemplate::InputManager::instance);
        EXPECT_GT(OrvoTemplate::InputManager::instance->LastJoystick().x, 0.9f);
    }
};

TEST_F(IslandFrameAllocation, AHeldDragAllocatesNothingAfterWarmUp) {
    ASSERT_TRUE(StartIsland());
    const Counts counts = PlayHeldDrag(WARM_UP, COUNTED);
    EXPECT_EQ(counts.ours, 0u) << "allocations over " << COUNTED
                               << " frames of the island with a finger held";
    EXPECT_EQ(counts.driver, 0u) << "headless, nothing is a driver's";
    ExpectTheFingerDroveTheGame();
}

TEST_F(IslandFrameAllocation, DrawnWithGLOnlyTheDriverAllocates) {
    std::string error;
    if (!gl.Open(*engine, 540, 960, error)) END_TEST_WITHOUT_GL(error);
    ASSERT_TRUE(StartIsland());

    const Counts counts = PlayHeldDrag(GL_WARM_UP, GL_COUNTED);
    EXPECT_EQ(counts.ours, 0u) << "our allocations over " << GL_COUNTED << " GL frames of the island";
    ASSERT_GT(gl.render->Stats().drawCalls, 10) << "the island was drawn";
    const double perFrame = static_cast<double>(counts.driver) / GL_COUNTED;
    RecordProperty("driver_allocations_per_frame", std::to_string(perFrame));
    std::printf("GL island: %.1f driver allocations per frame (counted by %s)\n", perFrame,
                bench::CountingMethod());
    ExpectTheFingerDroveTheGame();
}

} // namespace
