#pragma once
// The game's content: prefabs, assets and scenes, assembled in code. Call once after the Engine exists.
#include <filesystem>

namespace content {

constexpr int ISLAND_SCENE = 0; // build index of the game scene
constexpr const char* ISLAND_SCENE_NAME = "Island";

// Registers every template, asset and scene from the content folder `contentDir` (its data files under
// data/). Every data file is needed: a missing or bad one is logged as "file: field: reason" and returns
// false, and the game does not start.
bool RegisterContent(const std::filesystem::path& contentDir);

} // namespace content
