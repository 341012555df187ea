#include "platform/device/Device.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

#include <string>

namespace platform {
namespace {

// With no rumble device the pulse is only reported, so a desktop run shows where a phone would buzz.
class LoggedVibration final : public VibrationService {
public:
    void Pulse(HapticTypes type) override { Log::Info(std::string("Vibration: ") + ToString(type)); }
};

class LoggedAnalytics final : public AnalyticsService {
public:
    void Initialize() override { Log::Info("Analytics initialised (no events are sent)"); }
};

} // namespace

const char* ToString(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::Desktop: return "desktop";
    case RuntimePlatform::Android: return "android";
    case RuntimePlatform::IPhonePlayer: return "ios";
    }
    return "desktop";
}

std::optional<RuntimePlatform> ParseRuntimePlatform(std::string_view text) {
    if (text == "desktop") return RuntimePlatform::Desktop;
    if (text == "android") return RuntimePlatform::Android;
    if (text == "ios") return RuntimePlatform::IPhonePlayer;
    return std::nullopt;
}

const char* ToString(HapticTypes type) {
    switch (type) {
    case HapticTypes::Heavy: return "heavy";
    case HapticTypes::Medium: return "medium";
    case HapticTypes::Light: return "light";
    case HapticTypes::Selection: return "selection";
    }
    return "?";
}

DeviceServices::DeviceServices()
    : vibration(std::make_unique<LoggedVibration>()), analytics(std::make_unique<LoggedAnalytics>()) {}

DeviceServices::~DeviceServices() = default;

RuntimePlatform Device::Platform() { return Engine::Current().GetDevice().platform; }
void Device::SetPlatform(RuntimePlatform platform) { Engine::Current().GetDevice().platform = platform; }
void Device::Vibrate(HapticTypes type) { Engine::Current().GetDevice().vibration->Pulse(type); }
void Device::InitializeAnalytics() { Engine::Current().GetDevice().analytics->Initialize(); }

void Device::SetVibrationService(std::unique_ptr<VibrationService> service) {
    if (service) Engine::Current().GetDevice().vibration = std::move(service);
}

void Device::SetAnalyticsService(std::unique_ptr<AnalyticsService> service) {
    if (service) Engine::Current().GetDevice().analytics = std::move(service);
}

int Device::ScreenWidth() { return Engine::Current().GetDevice().screenWidth; }
int Device::ScreenHeight() { return Engine::Current().GetDevice().screenHeight; }

void Device::SetScreenSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        Log::Error("Screen size must be positive");
        return;
    }
    DeviceServices& device = Engine::Current().GetDevice();
    device.screenWidth = width;
    device.screenHeight = height;
}

} // namespace platform
