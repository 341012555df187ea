#pragma once
// The names the game plays its sounds by (SoundManager::Play); content makes a sound for each.
namespace OrvoTemplate::SoundNames {

constexpr const char* PRESS = "press";             // any button
constexpr const char* SHOT_PISTOL = "shot_pistol"; // each gun's shot
constexpr const char* SHOT_MAC = "shot_mac";
constexpr const char* SHOT_SCORPION = "shot_scorpion";
constexpr const char* BULLET_HIT = "bullet_hit"; // a bullet strikes an enemy
constexpr const char* ENEMY_DEATH = "enemy_death";
constexpr const char* PLAYER_HURT = "player_hurt";
constexpr const char* PLAYER_DEATH = "player_death";
constexpr const char* CHOP = "chop"; // the axe bites a tree
constexpr const char* TREE_FALL = "tree_fall";
constexpr const char* LAND_WOOD = "land_wood"; // a piece lands on the column
constexpr const char* LAND_IRON = "land_iron";
constexpr const char* COIN = "coin";             // money comes in
constexpr const char* PROCESS = "process";       // the processing building turns wood into iron
constexpr const char* DISPOSE = "dispose";       // the bin takes a piece
constexpr const char* PAY = "pay";               // a part of a shop level is paid
constexpr const char* LEVEL_UP = "level_up";     // a shop level is complete
constexpr const char* MAXED = "maxed";           // its last level
constexpr const char* COUNTDOWN = "countdown";   // each second on the pad
constexpr const char* WAVE_START = "wave_start"; // a wave begins
constexpr const char* WAVE_CLEAR = "wave_clear";
constexpr const char* MUSIC_CALM = "music_calm"; // between waves
constexpr const char* MUSIC_WAVE = "music_wave"; // during one

} // namespace OrvoTemplate::SoundNames
