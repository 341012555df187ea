#pragma once
// The island's waves: the wave table read from content/data/waves.json, and the level's wiring: the
// spawners at the island's spawn points, the parent the living enemies hang under, the navigation
// surface over the walkable land, the table and the pad.
#include "game/waves/LevelContainer.h"
#include "platform/core/Asset.h"

#include <filesystem>
#include <string>
#include <vector>

namespace content {

// Registered as WAVE_TABLE_PATH. Every wave lists one count per spawn point of the island, each 0 or
// more, and places at least one enemy: a wave ends only at the death of an enemy.
struct WaveTable : platform::Asset {
    std::vector<LevelContainer::LevelInfo> levels;
};

constexpr const char* WAVE_TABLE_PATH = "data/waves";
constexpr const char* SPAWN_PARENT_NAME = "Enemies";
constexpr float SPAWN_RADIUS = 1; // world units round each spawn point

// Reads and checks the file; on failure returns false, leaves `out` as it was and says which file,
// which wave and why.
bool LoadWaveTable(const std::filesystem::path& file, int spawners, WaveTable& out, std::string& error);
// Loads the table for the island's spawn points and registers it. A bad file registers nothing,
// returns false and says why in `error`: the game does not start on it.
bool RegisterWaves(const std::filesystem::path& file, std::string& error);

// Wires the level in the island scene being built: runs after the island and the pad exist.
void BuildWaves(LevelContainer& level);

} // namespace content
