#pragma once
// The island as the player sees it and stands on: sandy shores under the floor tiles, the sea around
// them, the bridge to the main island, the trees and the buildings (IslandBuildings.h), stand-ins where
// the wave pad and the spawn area will stand, the sun with its shadows, and the sky and fog of the
// camera; under it all, undrawn, the ground's colliders and the low walls along the shores and the
// bridge's sides. Also the scene's particle effects and the resource pieces' templates. Runs inside
// the island's builder, after the floor, the HUD and the camera exist.
#include "platform/math/Vector3.h"

namespace content {

// Objects later work replaces or builds on; each placeholder's position is where the real thing stands.
namespace IslandNames {
constexpr const char* ROOT = "Island";
constexpr const char* WATER = "Water";
constexpr const char* HOME_GROUND = "HomeGround";
constexpr const char* BRIDGE = "Bridge"; // the pivot at the home shore; its deck runs along +z
constexpr const char* MAIN_ISLAND = "MainIsland";
constexpr const char* TREES = "Trees";         // children Tree1, Tree2, ...
constexpr const char* BUILDINGS = "Buildings"; // children Processing, Disposal, Gun
constexpr const char* PROCESSING = "Processing";
constexpr const char* DISPOSAL = "Disposal";
constexpr const char* GUN = "Gun";
constexpr const char* WAVE_PAD = "WavePad";
constexpr const char* SPAWN_AREA = "SpawnArea";           // children SpawnPoint1, SpawnPoint2, ...
constexpr const char* SPAWN_POINT = "SpawnPoint";         // followed by its number, from 1
constexpr const char* BRIDGE_COLLIDER = "BridgeCollider"; // closes the home shore while the bridge is up
constexpr const char* SUN = "Sun";
} // namespace IslandNames

constexpr float WATER_LEVEL = -0.35f; // the sea's surface, below the floor tiles' tops at 0
constexpr platform::Vector3 BRIDGE_PIVOT{-1, 0, 6.6f};
constexpr float BRIDGE_LENGTH = 5.2f;
constexpr int SPAWN_POINT_COUNT = 3;

void BuildIsland();

} // namespace content
