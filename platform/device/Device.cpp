/*
 * Gives game code static access to the platform, vibration, analytics and screen size. Each Device
 * call looks up the running engine's DeviceServices through Services(); when they are gone, an
 * error is logged, getters return defaults and the other calls do nothing. The default vibration
 * and analytics services only write to the log, until a setter swaps in others.
 */
#include "platform/device/Device.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <string>

namespace platform {
namespace {

// With no rumble device the pulse is only reported, so a desktop run shows where a phone would buzz.
class LoggedVibration final : public VibrationService {
public:
    void Pulse(HapticTypes type) override {
        // The level is checked first so the message string is not built when debug logging is off.
        if (Log::DebugEnabled()) Log::Debug(std::string("Vibration: ") + ToString(type));
    }
};

class LoggedAnalytics final : public AnalyticsService {
public:
    void Initialize() override { Log::Info("Analytics initialised (no events are sent)"); }
};

} // namespace

const char* ToString(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::Desktop:
        return "desktop";
    case RuntimePlatform::Android:
        return "android";
    case RuntimePlatform::IPhonePlayer:
        return "ios";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "desktop";
}

// Exact, case-sensitive match on the names ToString gives, so each platform survives the round
// trip; "Android" gives nullopt.
std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view text) {
    if (text == "desktop") return RuntimePlatform::Desktop;
    if (text == "android") return RuntimePlatform::Android;
    if (text == "ios") return RuntimePlatform::IPhonePlayer;
    return std::nullopt;
}

const char* ToString(HapticTypes type) {
    switch (type) {
    case HapticTypes::Heavy:
        return "heavy";
    case HapticTypes::Medium:
        return "medium";
    case HapticTypes::Light:
        return "light";
    case HapticTypes::Selection:
        return "selection";
    }
    return "?";
}

// Both pointers start filled and the setters refuse null, so Vibrate and InitializeAnalytics use
// them without a check.
DeviceServices::DeviceServices()
    : vibration(std::make_unique<LoggedVibration>()), analytics(std::make_unique<LoggedAnalytics>()) {}

DeviceServices::~DeviceServices() = default;

// Its constructor runs during static initialisation and is handed the function that makes the
// services.
const BuiltInSystemMaker deviceMaker(BuiltInSystem::Device, [] {
    return std::unique_ptr<EngineSystem>(std::make_unique<DeviceServices>());
});

namespace {

// The running engine's services; none once it has let them go at shutdown.
DeviceServices* Services() {
    DeviceServices* services = Engine::Current().BuiltIn<DeviceServices>();
    if (!services) Log::Error("Device: the engine has no device services any more (it has shut down)");
    return services;
}

} // namespace

RuntimePlatform Device::Platform() {
    DeviceServices* services = Services();
    return services ? services->platform : RuntimePlatform::Desktop;
}

void Device::SetPlatform(RuntimePlatform platform) {
    if (DeviceServices* services = Services()) services->platform = platform;
}

void Device::Vibrate(HapticTypes type) {
    if (DeviceServices* services = Services()) services->vibration->Pulse(type);
}

void Device::InitializeAnalytics() {
    if (DeviceServices* services = Services()) services->analytics->Initialize();
}

// Takes ownership. A null service leaves the current one in place; a replaced one is destroyed
// here.
void Device::SetVibrationService(std::unique_ptr<VibrationService> service) {
    DeviceServices* services = Services();
    if (services && service) services->vibration = std::move(service);
}

void Device::SetAnalyticsService(std::unique_ptr<AnalyticsService> service) {
    DeviceServices* services = Services();
    if (services && service) services->analytics = std::move(service);
}

int Device::ScreenWidth() {
    DeviceServices* services = Services();
    return services ? services->screenWidth : DeviceServices::DEFAULT_SCREEN_WIDTH;
}

int Device::ScreenHeight() {
    DeviceServices* services = Services();
    return services ? services->screenHeight : DeviceServices::DEFAULT_SCREEN_HEIGHT;
}

void Device::SetScreenSize(int width, int height) {
    // Checked before either field is written, so a bad pair such as 1920 by 0 leaves the old size
    // whole.
    if (width <= 0 || height <= 0) {
        Log::Error("Screen size must be positive");
        return;
    }
    if (DeviceServices* services = Services()) {
        services->screenWidth = width;
        services->screenHeight = height;
    }
}

} // namespace platform
