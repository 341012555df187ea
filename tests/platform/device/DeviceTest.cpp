// Device services belong to the running engine: each engine starts with its own, and once an engine
// has let them go at shutdown the calls are reported, never a crash.
#include "platform/device/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/support/DeviceFakes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;

TEST(DeviceTest, EachEngineStartsWithItsOwnServices) {
    Log::SetEcho(false);
    {
        Engine first;
        Device::SetPlatform(RuntimePlatform::Android);
        Device::SetScreenSize(1080, 1920);
        auto vibration = std::make_unique<testing_support::RecordingVibration>();
        // Taken before the service is moved away. The pointer stays good because moving the
        // unique_ptr does not move the object, but it ends with the service, so it is read inside
        // this block.
        auto* pulses = &vibration->pulses;
        Device::SetVibrationService(std::move(vibration));
        Device::Vibrate(HapticTypes::Heavy);
        EXPECT_EQ(*pulses, std::vector<HapticTypes>{HapticTypes::Heavy});
    }
    // Created only after the first engine's block has ended, so any platform or screen size
    // carried over would show up below.
    Engine second;
    EXPECT_EQ(Device::Platform(), RuntimePlatform::Desktop);
    EXPECT_EQ(Device::ScreenWidth(), DeviceServices::DEFAULT_SCREEN_WIDTH);
    EXPECT_EQ(Device::ScreenHeight(), DeviceServices::DEFAULT_SCREEN_HEIGHT);
    Log::SetEcho(true);
}

TEST(DeviceTest, AfterShutdownCallsAreReportedAndAnswerDefaults) {
    Log::SetEcho(false);
    Engine engine;
    Device::SetScreenSize(800, 600);
    engine.Shutdown();
    // Capturing starts after Shutdown, so messages from the shutdown itself do not count towards
    // the total.
    LogCapture log;
    Device::Vibrate(HapticTypes::Light);
    Device::InitializeAnalytics();
    Device::SetScreenSize(320, 200);
    EXPECT_EQ(Device::ScreenWidth(), DeviceServices::DEFAULT_SCREEN_WIDTH);
    EXPECT_EQ(Device::Platform(), RuntimePlatform::Desktop);
    // One error per call: three commands and the two reads above.
    EXPECT_EQ(log.Count(LogLevel::Error), 5);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no device services"));
    Log::SetEcho(true);
}
