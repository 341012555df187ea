#pragma once
// The game's short sounds, synthesised in code and registered as the assets "sounds/<name>", and the
// sound manager that plays them by name.
#include "platform/core/Delegate.h"

#include <string_view>

namespace content {

namespace SoundNames {
constexpr const char* PRESS = "press";           // any button
constexpr const char* PICKUP = "pickup";         // a piece joins the column
constexpr const char* SHOT = "shot";             // a gun fires
constexpr const char* WAVE_START = "wave_start"; // a wave begins
constexpr const char* COIN = "coin";             // money comes in
} // namespace SoundNames

constexpr std::string_view SOUND_PATH = "sounds/";

void RegisterSounds();
// The persistent SoundManager with every registered sound; a copy in a reloaded scene steps aside.
void BuildSoundManager();

// Plays a sound through SoundManager::instance; nothing when there is no manager.
void PlaySound(std::string_view name);
// A click handler that plays the press sound, for every button.
platform::Callback PressSound();

} // namespace content
