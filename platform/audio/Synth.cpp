/*
 * Renders a list of layers into one block of float samples and wraps it in an AudioClip. Build
 * works in passes: it checks and places the layers, sizes the buffer to the latest end, adds each
 * layer in sample by sample, then scales down a sum that peaks above 1. Oscillator, noise and
 * filter state starts afresh for each layer, so layers meet only in the sum. Tone is a one-layer
 * shortcut into Build, and EnvelopeLevel supplies the gain for each sample.
 */
#include "platform/audio/Synth.h"

#include "platform/core/Log.h"
#include "platform/math/Mathf.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace platform {
namespace {

bool Finite(float v) {
    return std::isfinite(v);
}

} // namespace

// Multiplies three independent factors, so the release may overlap the attack or decay. With a
// release of 0.05 s in a 0.03 s layer, the fall factor already starts at 0.6 and full level is
// never reached.
float Synth::EnvelopeLevel(const Envelope& envelope, float time, float duration) {
    if (time < 0 || time > duration) return 0;
    float attack = Mathf::Max(0.0f, envelope.attack);
    float decay = Mathf::Max(0.0f, envelope.decay);
    float release = Mathf::Max(0.0f, envelope.release);
    float sustain = Mathf::Clamp01(envelope.sustain);
    float rise = attack > 0 ? Mathf::Min(1.0f, time / attack) : 1.0f;
    float level;
    if (time < attack)
        level = 1;
    else if (decay > 0)
        level = Mathf::Lerp(1.0f, sustain, (time - attack) / decay);
    else
        level = sustain;
    float fall = release > 0 ? Mathf::Clamp01((duration - time) / release) : 1.0f;
    return rise * level * fall;
}

std::shared_ptr<AudioClip> Synth::Build(std::string_view name, std::span<const Layer> layers,
                                        int sampleRate) {
    const std::string clipName(name);
    if (sampleRate < 8000 || sampleRate > 192000) {
        Log::Warning("Sound " + clipName + ": " + std::to_string(sampleRate) +
                     " samples a second is not usable; " + std::to_string(AudioClip::SAMPLE_RATE) +
                     " is used");
        sampleRate = AudioClip::SAMPLE_RATE;
    }
    const double rate = sampleRate;
    struct Placed {
        Layer layer;
        size_t first, count;
    };
    std::vector<Placed> usable;
    usable.reserve(layers.size());
    size_t total = 0;
    for (Layer layer : layers) {
        // NaN fails every ordered comparison and would slip past the range tests, so finiteness is
        // tested separately, before llround and the size arithmetic use these values.
        if (!Finite(layer.seconds) || !Finite(layer.delay) || !Finite(layer.startHz) ||
            !Finite(layer.endHz) || !Finite(layer.gain) || layer.seconds <= 0 || layer.delay < 0 ||
            layer.startHz < 0 || layer.endHz < 0 || !Finite(layer.filter.startHz) ||
            !Finite(layer.filter.endHz) || !Finite(layer.filter.resonance)) {
            Log::Warning("Sound " + clipName +
                         ": a layer with a bad length, delay, frequency or gain is left out");
            continue;
        }
        if (layer.seconds > MAX_SECONDS || layer.delay > MAX_SECONDS) {
            Log::Warning("Sound " + clipName + ": a layer longer than " + std::to_string(MAX_SECONDS) +
                         " s is cut short");
            layer.seconds = Mathf::Min(layer.seconds, MAX_SECONDS);
            layer.delay = Mathf::Min(layer.delay, MAX_SECONDS);
        }
        // Rounded, not truncated: 0.7f is slightly under 0.7, so at 48000 it would lose a sample
        // (33599 instead of 33600). A tiny length can round to a count of 0 and adds nothing.
        auto first = static_cast<size_t>(std::llround(layer.delay * rate));
        auto count = static_cast<size_t>(std::llround(layer.seconds * rate));
        usable.push_back({layer, first, count});
        total = std::max(total, first + count);
    }
    std::vector<float> samples(total, 0.0f);
    for (const auto& [layer, first, count] : usable) {
        double phase = 0;
        double hold = 1; // forces a fresh noise value on the first sample
        float noise = 0;
        // Xorshift never leaves a state of 0, so seed 0 is swapped for a fixed nonzero one.
        uint32_t state = layer.seed ? layer.seed : 0x9E3779B9u;
        // Exponential glides sound even; a glide to or from 0 Hz falls back to a straight line.
        const bool exponential = layer.startHz > 0 && layer.endHz > 0;
        // One step fewer than samples, so the last sample lands on endHz: 440 to 880 Hz over 3
        // samples gives 440, about 622, 880. A single sample uses 1 to avoid dividing by zero.
        const double steps = count > 1 ? static_cast<double>(count - 1) : 1;
        const double growth =
            exponential ? std::pow(static_cast<double>(layer.endHz) / layer.startHz, 1 / steps) : 1;
        const double slope = (static_cast<double>(layer.endHz) - layer.startHz) / steps;
        double hz = layer.startHz;
        float duty = Mathf::Clamp(layer.duty, 0.01f, 0.99f);
        // The filter: a state-variable one (trapezoidal), steady at any cutoff below half the rate.
        const Filter& filter = layer.filter;
        const bool filtered = filter.kind != Filter::Kind::None;
        const double nyquist = rate * 0.45;
        // The floor of 10 keeps the cutoff ratio defined, and the ceiling keeps tan() below its
        // pole at half the rate.
        const double cutStart = std::clamp<double>(filter.startHz, 10, nyquist);
        const double cutEnd = std::clamp<double>(filter.endHz, 10, nyquist);
        const double cutGrowth = std::pow(cutEnd / cutStart, 1 / steps);
        const double damping = 1 / std::max(0.1, static_cast<double>(filter.resonance));
        double cutoff = cutStart;
        double a1 = 0, a2 = 0, a3 = 0, ic1 = 0, ic2 = 0;
        for (size_t i = 0; i < count; ++i) {
            double t = static_cast<double>(i) / rate;
            // Fraction of a period this sample covers, taken before hz moves on so that the first
            // sample uses startHz.
            double cycle = hz / rate;
            hz = exponential ? hz * growth : hz + slope;
            float value = 0;
            switch (layer.wave) {
            case Wave::Sine:
                value = static_cast<float>(std::sin(phase * 2 * std::numbers::pi));
                break;
            // With a duty of 0.25 the average is -0.5, so the levels become 1.5 and -0.5.
            case Wave::Square:
                // Less its average, so a narrow pulse adds no offset to the mix.
                value = (phase < duty ? 1.0f : -1.0f) - (2 * duty - 1);
                break;
            case Wave::Triangle:
                value = static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
                break;
            case Wave::Saw:
                value = static_cast<float>(2 * phase - 1);
                break;
            case Wave::Noise:
                // Counts periods and draws a new value at each whole one: 1000 Hz at 48000 holds a
                // value for about 48 samples. At 0 Hz it draws one every sample.
                hold += cycle > 0 ? cycle : 1;
                if (hold >= 1) {
                    hold -= std::floor(hold);
                    state ^= state << 13;
                    state ^= state >> 17;
                    state ^= state << 5;
                    noise = static_cast<float>(state) / 2147483648.0f - 1.0f;
                }
                value = noise;
                break;
            }
            // Accumulating the phase, instead of computing it from time and frequency, keeps the
            // wave continuous while the frequency glides.
            phase += cycle;
            phase -= std::floor(phase);
            if (filtered) {
                // The coefficients follow the glide every 32 samples: close enough, far cheaper.
                if ((i & 31) == 0) {
                    // Runs at sample 0 too, so the zero starting coefficients are never used.
                    const double g = std::tan(std::numbers::pi * cutoff / rate);
                    a1 = 1 / (1 + g * (g + damping));
                    a2 = g * a1;
                    a3 = g * a2;
                }
                cutoff *= cutGrowth;
                // v1 is the band-pass output and v2 the low-pass. Both need the old ic1 and ic2,
                // so those are updated only afterwards.
                const double v3 = value - ic2;
                const double v1 = a1 * ic1 + a2 * v3;
                const double v2 = ic2 + a2 * ic1 + a3 * v3;
                ic1 = 2 * v1 - ic1;
                ic2 = 2 * v2 - ic2;
                switch (filter.kind) {
                case Filter::Kind::LowPass:
                    value = static_cast<float>(v2);
                    break;
                case Filter::Kind::HighPass:
                    value = static_cast<float>(value - damping * v1 - v2);
                    break;
                case Filter::Kind::BandPass:
                    value = static_cast<float>(v1);
                    break;
                case Filter::Kind::None:
                    break;
                }
            }
            samples[first + i] +=
                value * layer.gain * EnvelopeLevel(layer.envelope, static_cast<float>(t), layer.seconds);
        }
    }
    float peak = 0;
    for (float s : samples)
        peak = Mathf::Max(peak, Mathf::Abs(s));
    // One factor for the whole clip keeps the layers' balance: a peak of 2 gives 0.49. Quieter
    // sums are left as they are.
    if (peak > 1) {
        float scale = 0.98f / peak;
        for (float& s : samples)
            s *= scale;
    }
    if (samples.empty()) Log::Warning("Sound " + clipName + " has no usable layer; it is silent");
    return std::make_shared<AudioClip>(name, std::move(samples), sampleRate);
}

std::shared_ptr<AudioClip> Synth::Tone(std::string_view name, Wave wave, float startHz, float endHz,
                                       float seconds, float gain) {
    Layer layer;
    layer.wave = wave;
    layer.startHz = startHz;
    layer.endHz = endHz;
    layer.seconds = seconds;
    layer.gain = gain;
    return Build(name, {layer});
}

} // namespace platform
