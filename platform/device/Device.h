#pragma once
// Device services the game sees: the running platform, vibration pulses, analytics and the screen.
// Tests replace vibration and analytics with recording fakes.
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

// The services of the running engine.
class DeviceServices {
public:
    DeviceServices();
    ~DeviceServices();

    RuntimePlatform platform = RuntimePlatform::Desktop;
    int screenWidth = 540;
    int screenHeight = 960;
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
