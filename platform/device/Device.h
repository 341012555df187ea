#pragma once
// Device services the game sees: the running platform, vibration pulses, analytics and the screen.
// Tests replace vibration and analytics with recording fakes.
#include "platform/core/Engine.h"

#include <memory>
#include <optional>
#include <string_view>

namespace platform {

enum class RuntimePlatform { Desktop, Android, IPhonePlayer };

const char* ToString(RuntimePlatform platform); // "desktop", "android", "ios"
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view text);

enum class HapticTypes { Heavy, Medium, Light, Selection };
const char* ToString(HapticTypes type);

class VibrationService {
public:
    virtual ~VibrationService() = default;
    virtual void Pulse(HapticTypes type) = 0;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void Initialize() = 0;
};

// The services of the running engine: a built-in system that every engine makes first and lets go last.
class DeviceServices final : public EngineSystem {
public:
    static constexpr BuiltInSystem BUILT_IN = BuiltInSystem::Device;

    DeviceServices();
    ~DeviceServices() override;

    static constexpr int DEFAULT_SCREEN_WIDTH = 540, DEFAULT_SCREEN_HEIGHT = 960;

    RuntimePlatform platform = RuntimePlatform::Desktop;
    int screenWidth = DEFAULT_SCREEN_WIDTH;
    int screenHeight = DEFAULT_SCREEN_HEIGHT;
    std::unique_ptr<VibrationService> vibration;
    std::unique_ptr<AnalyticsService> analytics;
};

// What game code calls.
class Device {
public:
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);
    static void Vibrate(HapticTypes type);
    static void InitializeAnalytics();
    static void SetVibrationService(std::unique_ptr<VibrationService> service);
    static void SetAnalyticsService(std::unique_ptr<AnalyticsService> service);
    static int ScreenWidth();
    static int ScreenHeight();
    static void SetScreenSize(int width, int height);
};

} // namespace platform
