/*
 * Turns play, stop and seek calls into requests to the audio system, which starts and tracks the
 * voices. The source itself keeps a handle to the voice of its main clip and a start time for the
 * next Play. One-shots leave no handle here, so stopping and counting go through the system, which
 * looks voices up by source.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <cmath>
#include <string>

namespace platform {

bool AudioSource::CanPlay(const AudioClip* sound, const char* what) const {
    if (!sound) {
        Log::Warning(std::string(what) + " on an audio source with no clip", &GetSceneObject());
        return false;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning(std::string(what) + " on a disabled or inactive audio source does nothing",
                     &GetSceneObject());
        return false;
    }
    return true;
}

void AudioSource::Play() {
    if (!CanPlay(clip.get(), "Play")) return;
    AudioSystem& system = AudioSystem::Get();
    system.StopVoice(main.voice); // a restart; one-shots carry on
    // The start time serves one Play: it is cleared here, so a later Play begins at 0 unless
    // SetTime is called again.
    float start = startTime;
    startTime = 0;
    system.PlayVoice(*this, clip, 1, false, start, main.voice);
}

void AudioSource::Stop() {
    startTime = 0;
    main.voice = {};
    // Find, not Get: with no engine there is nothing to stop, and OnDisable comes through here
    // too.
    if (AudioSystem* system = AudioSystem::Find()) system->StopVoicesOf(*this);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> sound, float volumeScale) {
    if (!CanPlay(sound.get(), "PlayOneShot")) return;
    AudioMixer::Voice voice;
    AudioSystem::Get().PlayVoice(*this, std::move(sound), volumeScale, true, 0, voice);
}

bool AudioSource::IsPlaying() const {
    const AudioSystem* system = AudioSystem::Find();
    return system && system->IsPlayingAnyOf(*this);
}

int AudioSource::PlayingVoices() const {
    const AudioSystem* system = AudioSystem::Find();
    return system ? system->VoicesOf(*this) : 0;
}

float AudioSource::Time() const {
    const AudioSystem* system = AudioSystem::Find();
    // The handle can outlive its sound, so the system is asked whether it still plays before its
    // position is used.
    if (system && main.voice && system->IsPlaying(main.voice)) return system->Position(main.voice);
    return startTime;
}

void AudioSource::SetTime(float seconds) {
    if (!std::isfinite(seconds)) {
        Log::Warning("Audio source time must be a number", &GetSceneObject());
        return;
    }
    float length = clip ? clip->Length() : 0;
    // With no clip the length is 0, so the time becomes 0; 12 on a 10-second clip becomes 10.
    seconds = Mathf::Clamp(seconds, 0.0f, length);
    AudioSystem* system = AudioSystem::Find();
    if (system && main.voice && system->IsPlaying(main.voice))
        system->Seek(main.voice, seconds);
    else
        startTime = seconds;
}

// Registering the system here, while the scene is built, rather than at the first Play(), which may come
// from inside another system's step (a click, a clip event) while the engine walks its systems.
void AudioSource::OnCreate() {
    AudioSystem::Get();
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

} // namespace platform
