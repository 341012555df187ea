#pragma once
// The game's layers. Buildings sit on the building layer (what the player's proximity test looks
// for), the character on the player layer, enemies on the enemy layer and walkable floors on the
// ground layer; game code makes its masks from the names.
namespace content {

constexpr int DEFAULT_LAYER = 0;
constexpr int TRANSPARENT_FX_LAYER = 1;
constexpr int IGNORE_RAYCAST_LAYER = 2;
constexpr int WATER_LAYER = 4;
constexpr int UI_LAYER = 5;
constexpr int BUILDING_LAYER = 8;
constexpr int PLAYER_LAYER = 9;
constexpr int ENEMY_LAYER = 10;
constexpr int GROUND_LAYER = 11;

// Gives the running engine the names above: "Default", "TransparentFX", "Ignore Raycast", "Water",
// "UI", "Building", "Player", "Enemy", "Ground". RegisterContent does it.
void NameLayers();

} // namespace content
