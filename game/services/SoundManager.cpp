/*
 * Gives every configured sound an audio source of its own and plays them by name. OnCreate lets
 * only the first manager reach Construct, which makes the sources and applies the saved sound
 * setting. Play, Stop and AllSound then work through those sources and skip a sound that has none.
 */
#include "game/services/SoundManager.h"

#include "game/flow/DataManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Instance.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace OrvoTemplate {

using platform::AudioSource;

void SoundManager::OnCreate() {
    // Only the component of a later copy goes; its object stays.
    if (!platform::ClaimPersistentInstance(instance, *this)) return;
    Construct();
}

void SoundManager::Construct() {
    for (Sound& sound : sounds) {
        AudioSource* source = GetSceneObject().AddComponent<AudioSource>();
        if (!source) continue;
        source->clip = sound.clip;
        source->volume = sound.volume;
        source->pitch = sound.pitch;
        source->loop = sound.loop;
        source->playOnAwake = sound.playOnAwake;
        sound.source = source;
    }
    // Without a DataManager, sound counts as on. This has to follow the loop above, because
    // AllSound writes to the sources made there.
    const bool soundOn = !DataManager::instance || DataManager::instance->sound;
    AllSound(!soundOn);
}

Sound* SoundManager::Find(std::string_view name) {
    for (Sound& sound : sounds)
        if (sound.name == name) return &sound;
    platform::Log::Warning("SoundManager has no sound named '" + std::string(name) + "'", &GetSceneObject());
    return nullptr;
}

void SoundManager::Play(std::string_view name) {
    Sound* sound = Find(name);
    AudioSource* source = sound ? sound->source.Get() : nullptr;
    if (!source) return;
    const double now = platform::Time::UnscaledNow();
    // With a cooldown of 0.25 and a start at 10.0, a call at 10.2 is dropped and one at 10.25
    // passes. A dropped call leaves lastStart alone, so it does not lengthen the wait.
    if (now - sound->lastStart < sound->cooldown) return;
    if (sound->voices <= 1) {
        source->Play();
    } else {
        if (source->PlayingVoices() >= sound->voices) return;
        source->PlayOneShot(sound->clip);
    }
    sound->lastStart = now;
    ++sound->starts;
}

void SoundManager::Stop(std::string_view name) {
    if (Sound* sound = Find(name))
        if (AudioSource* source = sound->source.Get()) source->Stop();
}

bool SoundManager::IsPlaying(std::string_view name) const {
    // Searches by itself because Find is not const and logs unknown names; here an unknown name is
    // simply not playing.
    for (const Sound& sound : sounds)
        if (sound.name == name) return sound.source && sound.source->IsPlaying();
    return false;
}

void SoundManager::PlayShared(std::string_view name) {
    if (SoundManager* manager = instance.Get()) manager->Play(name);
}

void SoundManager::AllSound(bool mute) {
    // Muting changes only the source volume: Play still starts sounds and counts their starts.
    for (Sound& sound : sounds)
        if (AudioSource* source = sound.source.Get()) source->volume = mute ? 0.0f : sound.volume;
}

} // namespace OrvoTemplate
