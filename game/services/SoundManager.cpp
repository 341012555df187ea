/*
 * Gives each configured sound an audio source and plays or mutes sounds through those sources.
 * OnCreate builds the sources only in the manager that claims the shared instance; Play and
 * AllSound then reach them through the reference kept in each Sound.
 */
#include "game/services/SoundManager.h"

#include "game/flow/DataManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Instance.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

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
        // A sound left without a source is skipped by Play and AllSound.
        if (!source) continue;
        source->clip = sound.clip;
        source->volume = sound.volume;
        source->pitch = sound.pitch;
        source->loop = sound.loop;
        source->playOnAwake = sound.playOnAwake;
        sound.source = source;
    }
    // Without a DataManager, sound counts as on.
    const bool soundOn = !DataManager::instance || DataManager::instance->sound;
    // Must follow the loop, because AllSound reaches only sources already stored.
    AllSound(!soundOn);
}

void SoundManager::Play(std::string_view name) {
    for (Sound& sound : sounds) {
        if (sound.name != name) continue;
        if (AudioSource* source = sound.source.Get()) source->Play();
        // A known name ends the search even when its source is gone, so no warning is logged.
        return;
    }
    platform::Log::Warning("SoundManager has no sound named '" + std::string(name) + "'", &GetSceneObject());
}

void SoundManager::AllSound(bool mute) {
    for (Sound& sound : sounds)
        if (AudioSource* source = sound.source.Get()) source->volume = mute ? 0.0f : sound.volume;
}

} // namespace OrvoTemplate
