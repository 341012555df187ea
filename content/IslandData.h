#pragma once
// The island's authored numbers, read from content/data/island.json: floor layout, materials and the
// first values of the level's objects.
#include "platform/math/Color.h"
#include "platform/math/Vector3.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace content {

struct IslandData {
    struct NamedColor {
        std::string name; // registered as "materials/" + name
        platform::Color color;
    };

    float tileSize = 2;
    platform::Vector3 floorOrigin;
    std::vector<int> groupTiles;       // tiles per floor group, in group order; tile 0 keeps "floorEdge"
    std::vector<NamedColor> materials; // must hold greenMat, whiteMat and floorEdge
    int bulletPlaceholders = 1;        // inactive objects authored under pool 0's stock parent
    int startWave = 0;

    const NamedColor* FindMaterial(std::string_view name) const;
};

// Reads and checks the file. On failure returns false and says which file, which field and why.
bool LoadIslandData(const std::filesystem::path& file, IslandData& out, std::string& error);

} // namespace content
