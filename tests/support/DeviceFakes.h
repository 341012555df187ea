#pragma once
// Recording stand-ins for the device services, so tests can see what the game asked the phone to do.
#include "platform/device/Device.h"

#include <vector>

namespace testing_support {

class RecordingVibration final : public platform::VibrationService {
public:
    void Pulse(platform::HapticTypes type) override { pulses.push_back(type); }
    std::vector<platform::HapticTypes> pulses;
};

class RecordingAnalytics final : public platform::AnalyticsService {
public:
    void Initialize() override { ++initializeCalls; }
    int initializeCalls = 0;
};

} // namespace testing_support
