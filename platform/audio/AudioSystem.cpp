/*
 * Connects audio sources to the mixer and the mixer to an SDL device. A table of links, indexed by
 * voice slot, records which source each voice belongs to; PlayVoice fills an entry, and the stop
 * calls or Update clear it. Once a frame Update copies the sources' settings to their voices and
 * drops finished ones. While a device is open its callback does the mixing; otherwise Update mixes
 * as many frames as real time has passed, so sounds still advance and end.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

void SDLCALL DeviceCallback(void* user, Uint8* stream, int length) {
    auto* mixer = static_cast<AudioMixer*>(user);
    // SDL gives the length in bytes: 4096 bytes of stereo floats are 4096 / 8 = 512 frames.
    int frames = length / static_cast<int>(sizeof(float) * static_cast<size_t>(mixer->OutputChannels()));
    mixer->Mix(reinterpret_cast<float*>(stream), frames);
}

} // namespace

AudioSystem::AudioSystem() = default;

AudioSystem::~AudioSystem() {
    CloseDevice();
}

const BuiltInSystemMaker audioMaker(BuiltInSystem::Audio, [] {
    auto system = std::make_unique<AudioSystem>();
    Engine::Current().RegisterPhase(*system, FramePhase::Audio);
    return std::unique_ptr<EngineSystem>(std::move(system));
});

// Gives null when no engine runs, which callers must check; Get dereferences directly and so needs
// a running engine.
AudioSystem* AudioSystem::Find() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->BuiltIn<AudioSystem>() : nullptr;
}

AudioSystem& AudioSystem::Get() {
    return *Engine::Current().BuiltIn<AudioSystem>();
}

bool AudioSystem::OpenDevice() {
    if (deviceId != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("No audio (") + SDL_GetError() + "); sound stays silent");
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = AudioClip::SAMPLE_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = 512; // about 12 ms: short enough for taps to feel immediate
    wanted.callback = &DeviceCallback;
    wanted.userdata = &mixer;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the mixer's format holds.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (id == 0) {
        Log::Warning(std::string("No audio device opened (") + SDL_GetError() + "); sound stays silent");
        // Balances the SDL_InitSubSystem above; deviceId is still 0, so Update goes on mixing
        // silently.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens a device paused, so the callback cannot run yet. The format must be set before the
    // unpause below, because the mixing thread reads it without a lock.
    mixer.SetOutputFormat(obtained.freq, obtained.channels);
    deviceId = id;
    const char* driver = SDL_GetCurrentAudioDriver();
    backendName = driver ? driver : "sdl";
    Log::Info("Audio: " + backendName + ", " + std::to_string(obtained.freq) + " Hz, " +
              std::to_string(obtained.channels) + " channels");
    SDL_PauseAudioDevice(id, 0);
    return true;
}

void AudioSystem::CloseDevice() {
    if (deviceId == 0) return;
    // Closing waits for a callback in progress, so the mixer is ours alone afterwards.
    SDL_CloseAudioDevice(deviceId);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceId = 0;
    backendName = "silent";
    silentSeconds = 0;
}

void AudioSystem::SetMasterVolume(float volume) {
    mixer.SetMasterGain(volume);
}

void AudioSystem::Pull(float* out, int frames) {
    if (!out || frames <= 0) return;
    // Holding the device lock keeps the callback out, so two threads never advance the mixer's
    // voices at once.
    if (deviceId != 0) SDL_LockAudioDevice(deviceId);
    mixer.Mix(out, frames);
    if (deviceId != 0) SDL_UnlockAudioDevice(deviceId);
}

AudioMixer::Settings AudioSystem::SettingsFor(const AudioSource& source, const Link& link) {
    AudioMixer::Settings settings;
    // Muting only zeroes the gain: the voice keeps advancing, and unmuting is heard further into
    // the clip.
    settings.gain = source.mute ? 0.0f : Mathf::Clamp01(source.volume) * link.volumeScale;
    settings.pitch = source.pitch;
    settings.loop = !link.oneShot && source.loop;
    return settings;
}

bool AudioSystem::PlayVoice(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale,
                            bool oneShot, float startSeconds, AudioMixer::Voice& voice) {
    // A scale that is not finite counts as 1 and a negative one as 0. The link's voice stays empty
    // until the mixer has granted one.
    Link link{Ref<AudioSource>(source),
              {},
              std::isfinite(volumeScale) ? Mathf::Max(0.0f, volumeScale) : 1.0f,
              oneShot};
    voice = mixer.Start(clip, SettingsFor(source, link), startSeconds);
    if (!voice) {
        // A missing or empty clip gets no voice either, so it must not use up the single busy
        // warning.
        if (!warnedBusy && clip && clip->SampleCount() > 0) {
            warnedBusy = true;
            Log::Warning("All " + std::to_string(AudioMixer::MAX_VOICES) + " voices are busy; " + clip->name +
                             " and later sounds over the limit are skipped",
                         &source.GetSceneObject());
        }
        return false;
    }
    link.voice = voice;
    links[voice.slot] = link;
    return true;
}

void AudioSystem::StopVoice(AudioMixer::Voice voice) {
    if (!voice || voice.slot >= AudioMixer::MAX_VOICES) return;
    mixer.Stop(voice);
    // The slot may already belong to a newer sound. Comparing the play id as well as the slot
    // keeps a stale handle from erasing that sound's link.
    if (links[voice.slot].voice == voice) links[voice.slot] = Link{};
}

void AudioSystem::StopVoicesOf(const AudioSource& source) {
    for (Link& link : links) {
        if (!link.voice || link.source.Get() != &source) continue;
        mixer.Stop(link.voice);
        link = Link{};
    }
}

bool AudioSystem::IsPlayingAnyOf(const AudioSource& source) const {
    for (const Link& link : links)
        if (link.voice && link.source.Get() == &source && mixer.IsPlaying(link.voice)) return true;
    return false;
}

int AudioSystem::VoicesOf(const AudioSource& source) const {
    int count = 0;
    for (const Link& link : links)
        count += link.voice && link.source.Get() == &source && mixer.IsPlaying(link.voice);
    return count;
}

void AudioSystem::Update(float unscaledSeconds) {
    for (Link& link : links) {
        if (!link.voice) continue;
        const AudioSource* source = link.source.Get();
        // The source is gone, so nobody is left to stop this voice; a looping one would otherwise
        // play on.
        if (!source) {
            mixer.Stop(link.voice);
            link = Link{};
            continue;
        }
        mixer.Change(link.voice, SettingsFor(*source, link));
    }
    if (deviceId == 0) {
        if (std::isfinite(unscaledSeconds) && unscaledSeconds > 0) silentSeconds += unscaledSeconds;
        // Whole frames are mixed and the rest is carried over: 0.0101 s at 44100 Hz is 445.41
        // frames, so 445 go out and 0.41 waits for the next update. The small addition stops
        // rounding from losing a frame when the product falls just under a whole number; the max
        // below keeps the remainder from going negative because of it.
        auto frames = static_cast<int>(std::floor(silentSeconds * mixer.OutputRate() + 1e-6));
        silentSeconds = std::max(0.0, silentSeconds - static_cast<double>(frames) / mixer.OutputRate());
        if (recording) {
            const size_t at = recording->size();
            recording->resize(at + static_cast<size_t>(frames) * static_cast<size_t>(mixer.OutputChannels()));
            mixer.Mix(recording->data() + at, frames);
        } else {
            mixer.Mix(nullptr, frames); // also hands over starts and stops made at a standstill
        }
    }
    mixer.Reclaim();
    // Runs after the mixing above, so a sound that ended in this update's silent mix loses its
    // link at once.
    for (Link& link : links)
        if (link.voice && !mixer.IsPlaying(link.voice)) link = Link{};
}

} // namespace platform
