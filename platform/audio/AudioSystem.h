#pragma once
// AudioSystem: the running engine's sound output. It owns the mixer, keeps each playing voice in step
// with its AudioSource once per frame, and sends the mix to an SDL2 audio device when one is open.
// Without a device (headless runs, tests, or when none opens) the backend is silent: every frame it
// advances the voices by the frame's real time, so sounds still start, loop and end on time.
// One AudioSystem exists per engine, made on first use; it starts silent until OpenDevice().
#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AudioClip;
class AudioSource;

class AudioSystem final : public EngineSystem {
public:
    static constexpr BuiltInSystem BUILT_IN = BuiltInSystem::Audio;
    AudioSystem();
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& Get();  // the running engine's
    static AudioSystem* Find(); // none when no engine runs

    // Output.
    bool OpenDevice();  // the default SDL2 output; false, logged and silent when none opens
    void CloseDevice(); // back to the silent backend; playing sounds carry on there
    bool HasDevice() const { return deviceId != 0; }
    const std::string& BackendName() const { return backendName; } // "silent" or the SDL driver's name
    void SetMasterVolume(float volume);
    float MasterVolume() const { return mixer.MasterGain(); }

    // Mixes `frames` interleaved frames into `out` now (AudioMixer().OutputChannels() per frame), as the
    // device would; the device's thread waits meanwhile. Playback advances by what is pulled.
    void Pull(float* out, int frames);
    const AudioMixer& Mixer() const { return mixer; }
    // The silent backend appends what it plays to `into` (interleaved, as Pull gives it) until
    // recording stops with none; the frames cost an allocation as the buffer grows. For looking at the
    // game's sound in tests and headless runs.
    void Record(std::vector<float>* into) { recording = into; }
    int PlayingVoices() const { return mixer.BusyVoices(); }

    // The per-frame work: settings from the sources, silent time, ended voices given back.
    void Update(float unscaledSeconds);
    // The audio phase, after the frame's logic and drawing: sounds started this frame begin now.
    void RunPhase(FramePhase, const Clock& clock) override { Update(clock.unscaledDeltaTime); }

    // For AudioSource.
    bool PlayVoice(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale, bool oneShot,
                   float startSeconds, AudioMixer::Voice& voice);
    void StopVoice(AudioMixer::Voice voice);
    void StopVoicesOf(const AudioSource& source);
    bool IsPlayingAnyOf(const AudioSource& source) const;
    int VoicesOf(const AudioSource& source) const; // its clip and one-shots still playing
    bool IsPlaying(AudioMixer::Voice voice) const { return mixer.IsPlaying(voice); }
    float Position(AudioMixer::Voice voice) const { return mixer.Position(voice); }
    void Seek(AudioMixer::Voice voice, float seconds) { mixer.Seek(voice, seconds); }

private:
    struct Link {
        Ref<AudioSource> source;
        AudioMixer::Voice voice;
        float volumeScale = 1;
        bool oneShot = false;
    };
    static AudioMixer::Settings SettingsFor(const AudioSource& source, const Link& link);

    AudioMixer mixer;
    std::array<Link, AudioMixer::MAX_VOICES> links; // by voice slot
    uint32_t deviceId = 0;
    std::string backendName = "silent";
    double silentSeconds = 0; // real time not yet turned into silent frames
    bool warnedBusy = false;
    std::vector<float>* recording = nullptr;
};

} // namespace platform
