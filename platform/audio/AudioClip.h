#pragma once
// AudioClip: a sound as mono float samples (nominally -1..1) at a sample rate, 44.1 kHz by default.
// A clip does not change once made, so the mixer thread can read it without locks.
#include "platform/core/Asset.h"

#include <string_view>
#include <vector>

namespace platform {

class AudioClip : public Asset {
public:
    static constexpr int SAMPLE_RATE = 44100;

    AudioClip() = default;
    // Samples that are not finite become silence; a rate that is not positive becomes SAMPLE_RATE.
    AudioClip(std::string_view clipName, std::vector<float> samples, int frequency = SAMPLE_RATE);

    const std::vector<float>& Samples() const { return samples; }
    size_t SampleCount() const { return samples.size(); }
    int Frequency() const { return frequency; }
    float Length() const {
        return static_cast<float>(samples.size()) / static_cast<float>(frequency);
    } // seconds

private:
    std::vector<float> samples;
    int frequency = SAMPLE_RATE;
};

} // namespace platform
