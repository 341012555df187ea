/*
 * Takes over a clip's samples and replaces values that would upset playback, logging each kind of
 * change.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/Log.h"

#include <cmath>
#include <string>

namespace platform {

AudioClip::AudioClip(std::string_view clipName, std::vector<float> clipSamples, int clipFrequency)
    : samples(std::move(clipSamples)), frequency(clipFrequency) {
    name = std::string(clipName);
    // Length and the mixer divide by the rate, so zero must not get through.
    if (frequency <= 0) {
        Log::Error("Audio clip " + name + " has sample rate " + std::to_string(frequency) + "; using " +
                   std::to_string(SAMPLE_RATE));
        frequency = SAMPLE_RATE;
    }
    size_t bad = 0;
    // One NaN added to a mixed frame would turn the sum of all voices into NaN.
    for (float& sample : samples) {
        if (!std::isfinite(sample)) {
            sample = 0;
            ++bad;
        }
    }
    if (bad > 0)
        Log::Warning("Audio clip " + name + ": " + std::to_string(bad) +
                     " samples were not numbers; silenced");
}

} // namespace platform
