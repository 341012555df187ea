#pragma once
// Builds the island scene (the game scene) from its authored numbers. Runs as the scene's builder.
#include "content/IslandData.h"

namespace content {

void BuildIslandScene(const IslandData& data);

} // namespace content
