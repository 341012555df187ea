#pragma once
// The game's sounds and its two music loops, synthesised in code at start-up and registered as the
// assets "sounds/<name>", and the sound manager that plays them by name with each one's level, voice
// limit and cooldown: the mix.
#include "game/services/SoundNames.h"
#include "platform/core/Delegate.h"

#include <string_view>

namespace OrvoTemplate {
class LevelManager;
}

namespace content {

namespace SoundNames = OrvoTemplate::SoundNames;

constexpr std::string_view SOUND_PATH = "sounds/";

void RegisterSounds();
// The persistent SoundManager with every registered sound; a copy in a reloaded scene steps aside.
void BuildSoundManager();
// The calm loop from the scene's start, the tense one through each wave, the horn and the cheer, and
// silence for the music once the run ends.
void WireMusic(OrvoTemplate::LevelManager& level);

// Plays a sound through SoundManager::instance; nothing when there is no manager.
void PlaySound(std::string_view name);
// A click handler that plays the press sound, for every button.
platform::Callback PressSound();
// The shot of the gun of that name (each gun has its own).
const char* ShotSound(std::string_view gun);

} // namespace content
