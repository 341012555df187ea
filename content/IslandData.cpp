/*
 * Fills an IslandData from JSON and refuses a layout the scene could not be built from.
 * LoadIslandData hands LoadFile a callback to Read, which takes floor, materials, bullet pool and
 * start wave in turn; its own checks throw a DataError carrying the field's dotted path.
 */
#include "content/IslandData.h"

#include "content/DataFile.h"

namespace content {
namespace {

using namespace data;

void Read(const json& root, IslandData& out) {
    const json& floor = Member(root, "", "floor");
    out.tileSize = ReadNumber(Member(floor, "floor", "tileSize"), "floor.tileSize", 0.1f);
    const json& origin = Member(floor, "floor", "origin");
    // The type is tested before the size, and both before origin[0] to origin[2] are indexed.
    if (!origin.is_array() || origin.size() != 3)
        throw DataError{"floor.origin", "must be an array of 3 numbers"};
    out.floorOrigin = {ReadNumber(origin[0], "floor.origin[0]", -1e6f),
                       ReadNumber(origin[1], "floor.origin[1]", -1e6f),
                       ReadNumber(origin[2], "floor.origin[2]", -1e6f)};
    const json& groups = Member(floor, "floor", "groupTiles");
    if (!groups.is_array() || groups.empty())
        throw DataError{"floor.groupTiles", "must be a non-empty array"};
    // Entries are appended below, so an `out` that already holds some must be emptied first.
    out.groupTiles.clear();
    for (size_t i = 0; i < groups.size(); ++i)
        out.groupTiles.push_back(ReadWhole(groups[i], "floor.groupTiles[" + std::to_string(i) + "]", 1));

    const json& materials = Member(root, "", "materials");
    if (!materials.is_object()) throw DataError{"materials", "must be an object of name: colour code"};
    out.materials.clear();
    for (auto it = materials.begin(); it != materials.end(); ++it)
        out.materials.push_back({it.key(), ReadColor(it.value(), "materials." + it.key())});
    // Has to follow the loop above, since FindMaterial searches the list it fills. Other names are
    // accepted too; the scene loads these three by name.
    for (const char* required : {"greenMat", "whiteMat", "floorEdge"})
        if (!out.FindMaterial(required)) throw DataError{std::string("materials.") + required, "is missing"};

    out.bulletPlaceholders = ReadWhole(Member(Member(root, "", "bulletPool"), "bulletPool", "placeholders"),
                                       "bulletPool.placeholders", 1);
    out.startWave = ReadWhole(Member(Member(root, "", "level"), "level", "startWave"), "level.startWave", 0);
}

} // namespace

// The first match wins; null if there is none. The pointer leads into `materials`, so it goes
// stale once that vector grows or is cleared.
const IslandData::NamedColor* IslandData::FindMaterial(std::string_view name) const {
    for (const NamedColor& material : materials)
        if (material.name == name) return &material;
    return nullptr;
}

bool LoadIslandData(const std::filesystem::path& file, IslandData& out, std::string& error) {
    return LoadFile(file, out, error, [](const json& root, IslandData& into) { Read(root, into); });
}

} // namespace content
