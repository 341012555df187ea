/*
 * Synthesises the game's sound effects and plays them by name. One table ties each name to a
 * volume and a maker function: RegisterSounds runs the makers and stores the clips,
 * BuildSoundManager loads them from the same paths into the scene's manager, and PlaySound asks
 * the current manager to play one. RegisterSounds has to run first, or the manager's list is
 * filled without its clips.
 */
#include "content/Sounds.h"

#include "game/services/SoundManager.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"

#include <string>

namespace content {
namespace {

using platform::Synth;
using Wave = Synth::Wave;

struct SoundRecipe {
    const char* name;
    // Passed to the manager with the clip; the gains inside the makers set the balance between
    // layers.
    float volume;
    std::shared_ptr<platform::AudioClip> (*make)(std::string_view name);
};

// Equal start and end frequencies hold one pitch, different ones make it glide. The delay lets
// notes follow each other within one clip.
Synth::Layer Note(Wave wave, float startHz, float endHz, float seconds, float gain, float delay = 0) {
    Synth::Layer layer;
    layer.wave = wave;
    layer.startHz = startHz;
    layer.endHz = endHz;
    layer.seconds = seconds;
    layer.gain = gain;
    layer.delay = delay;
    return layer;
}

std::shared_ptr<platform::AudioClip> MakePress(std::string_view name) {
    return Synth::Build(name, {Note(Wave::Sine, 900, 600, 0.06f, 0.6f)});
}

std::shared_ptr<platform::AudioClip> MakePickup(std::string_view name) {
    return Synth::Build(name, {Note(Wave::Triangle, 500, 1100, 0.09f, 0.5f)});
}

std::shared_ptr<platform::AudioClip> MakeShot(std::string_view name) {
    Synth::Layer crack = Note(Wave::Noise, 4000, 800, 0.12f, 0.5f);
    Synth::Layer thump = Note(Wave::Square, 220, 80, 0.08f, 0.25f);
    // Loops over pointers, so the envelope is set on the two layers themselves and not on copies.
    for (Synth::Layer* layer : {&crack, &thump}) {
        layer->envelope.attack = 0.001f;
        layer->envelope.decay = 0.04f;
        layer->envelope.sustain = 0.2f;
        layer->envelope.release = 0.04f;
    }
    return Synth::Build(name, {crack, thump});
}

std::shared_ptr<platform::AudioClip> MakeWaveStart(std::string_view name) {
    // Three rising horn notes, the last held.
    return Synth::Build(name, {Note(Wave::Saw, 392, 392, 0.16f, 0.3f),
                               Note(Wave::Saw, 523, 523, 0.16f, 0.3f, 0.16f),
                               Note(Wave::Saw, 659, 659, 0.45f, 0.3f, 0.32f)});
}

// The second note's delay equals the first one's length, 0.07 s, so they join without a gap and
// end at 0.25 s.
std::shared_ptr<platform::AudioClip> MakeCoin(std::string_view name) {
    return Synth::Build(name, {Note(Wave::Square, 988, 988, 0.07f, 0.25f),
                               Note(Wave::Square, 1319, 1319, 0.18f, 0.25f, 0.07f)});
}

const SoundRecipe RECIPES[] = {
    {SoundNames::PRESS, 0.6f, MakePress}, {SoundNames::PICKUP, 0.5f, MakePickup},
    {SoundNames::SHOT, 0.35f, MakeShot},  {SoundNames::WAVE_START, 0.8f, MakeWaveStart},
    {SoundNames::COIN, 0.5f, MakeCoin},
};

// Registering and loading both build their path here, which keeps them in step.
std::string PathOf(std::string_view name) {
    return std::string(SOUND_PATH) + std::string(name);
}

void PlayPress() {
    PlaySound(SoundNames::PRESS);
}

} // namespace

void RegisterSounds() {
    for (const SoundRecipe& recipe : RECIPES)
        platform::Resources::Register(PathOf(recipe.name), recipe.make(recipe.name));
}

void BuildSoundManager() {
    platform::SceneObject* object = platform::SceneObject::Create("SoundManager");
    // Scene builders run in a batch, so the list is filled before the manager's creation hook reads it.
    auto* sounds = object->AddComponent<OrvoTemplate::SoundManager>();
    if (!sounds) return;
    for (const SoundRecipe& recipe : RECIPES) {
        OrvoTemplate::Sound sound;
        sound.name = recipe.name;
        sound.clip = platform::Resources::Load<platform::AudioClip>(PathOf(recipe.name));
        sound.volume = recipe.volume;
        sounds->sounds.push_back(sound);
    }
}

void PlaySound(std::string_view name) {
    // Without a current manager the request is dropped silently, so callers need not check for
    // one.
    if (OrvoTemplate::SoundManager* sounds = OrvoTemplate::SoundManager::instance.Get()) sounds->Play(name);
}

platform::Callback PressSound() {
    return platform::Callback::Of<&PlayPress>();
}

} // namespace content
