#pragma once
// Synth: short sounds made from code. A sound is one or more layers added together; each layer is a
// wave (sine, square, triangle, saw or noise) whose frequency glides from startHz to endHz over the
// layer, shaped by an attack-decay-sustain-release envelope. Noise is held for one period of the layer's
// frequency, so a lower frequency gives a rougher, darker noise. A layer may pass through a resonant
// filter whose cutoff glides too (a swept low-pass makes a pluck, a band-pass on noise a swish or a
// thud). The same layers make the same samples.
#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

namespace platform {

class Synth {
public:
    enum class Wave { Sine, Square, Triangle, Saw, Noise };

    struct Envelope {
        float attack = 0.005f; // seconds from silence to full
        float decay = 0.05f;   // seconds from full down to the sustain level
        float sustain = 0.7f;  // level held until the release
        float release = 0.05f; // seconds down to silence at the end of the layer
    };

    struct Filter {
        enum class Kind { None, LowPass, HighPass, BandPass } kind = Kind::None;
        float startHz = 2000; // cutoff at the layer's start, gliding to endHz at its end
        float endHz = 2000;
        float resonance = 0.7f; // Q: 0.5 soft, 0.7 flat, several ringing
    };

    struct Layer {
        Wave wave = Wave::Sine;
        float startHz = 440;
        float endHz = 440;
        float seconds = 0.2f;
        float delay = 0; // seconds of silence before the layer starts
        float gain = 0.5f;
        float duty = 0.5f; // square waves: the part of each period that is high
        Envelope envelope;
        Filter filter;
        uint32_t seed = 1; // noise
    };

    static constexpr float MAX_SECONDS = 30; // per layer; longer asks are cut, with a warning

    // Sums the layers into one clip at `rate` samples a second; a sum louder than full scale is turned
    // down to fit. Long, dark sounds (music) can be made at half the rate for half the work.
    static std::shared_ptr<AudioClip> Build(std::string_view name, std::span<const Layer> layers,
                                            int rate = AudioClip::SAMPLE_RATE);
    static std::shared_ptr<AudioClip> Build(std::string_view name, std::initializer_list<Layer> layers) {
        return Build(name, std::span<const Layer>(layers.begin(), layers.size()));
    }
    // One layer with the default envelope.
    static std::shared_ptr<AudioClip> Tone(std::string_view name, Wave wave, float startHz, float endHz,
                                           float seconds, float gain = 0.5f);

    // The envelope's level at `time` seconds into a layer lasting `duration`.
    static float EnvelopeLevel(const Envelope& envelope, float time, float duration);
};

} // namespace platform
