#include "content/IslandData.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace content {
namespace {

using nlohmann::json;

// Thrown only inside this file, to carry the first problem out of the nested reads.
struct DataError {
    std::string field;
    std::string reason;
};

const json& Member(const json& object, const std::string& path, const char* key) {
    const std::string field = path.empty() ? key : path + "." + key;
    if (!object.is_object()) throw DataError{path.empty() ? "(top level)" : path, "must be an object"};
    auto it = object.find(key);
    if (it == object.end()) throw DataError{field, "is missing"};
    return *it;
}

float ReadNumber(const json& value, const std::string& field, float minimum) {
    if (!value.is_number()) throw DataError{field, "must be a number"};
    const float number = value.get<float>();
    if (number < minimum) throw DataError{field, "must be at least " + std::to_string(minimum)};
    return number;
}

int ReadWhole(const json& value, const std::string& field, int minimum) {
    if (!value.is_number_integer()) throw DataError{field, "must be a whole number"};
    const long long number = value.get<long long>();
    if (number < minimum) throw DataError{field, "must be at least " + std::to_string(minimum)};
    if (number > 100000) throw DataError{field, "is implausibly large (at most 100000)"};
    return static_cast<int>(number);
}

platform::Color ReadColor(const json& value, const std::string& field) {
    if (!value.is_string()) throw DataError{field, "must be a colour code string such as \"FF0000FF\""};
    const std::string code = value.get<std::string>();
    platform::Color color;
    if (code.empty() || code[0] == '#' || !platform::Color::TryParseHtml("#" + code, color))
        throw DataError{field, "\"" + code + "\" is not a colour code (RGB, RGBA, RRGGBB or RRGGBBAA hex)"};
    return color;
}

void Read(const json& root, IslandData& out) {
    const json& floor = Member(root, "", "floor");
    out.tileSize = ReadNumber(Member(floor, "floor", "tileSize"), "floor.tileSize", 0.1f);
    const json& origin = Member(floor, "floor", "origin");
    if (!origin.is_array() || origin.size() != 3)
        throw DataError{"floor.origin", "must be an array of 3 numbers"};
    out.floorOrigin = {ReadNumber(origin[0], "floor.origin[0]", -1e6f),
                       ReadNumber(origin[1], "floor.origin[1]", -1e6f),
                       ReadNumber(origin[2], "floor.origin[2]", -1e6f)};
    const json& groups = Member(floor, "floor", "groupTiles");
    if (!groups.is_array() || groups.empty())
        throw DataError{"floor.groupTiles", "must be a non-empty array"};
    out.groupTiles.clear();
    for (size_t i = 0; i < groups.size(); ++i)
        out.groupTiles.push_back(ReadWhole(groups[i], "floor.groupTiles[" + std::to_string(i) + "]", 1));

    const json& materials = Member(root, "", "materials");
    if (!materials.is_object()) throw DataError{"materials", "must be an object of name: colour code"};
    out.materials.clear();
    for (auto it = materials.begin(); it != materials.end(); ++it)
        out.materials.push_back({it.key(), ReadColor(it.value(), "materials." + it.key())});
    for (const char* required : {"greenMat", "whiteMat", "floorEdge"})
        if (!out.FindMaterial(required)) throw DataError{std::string("materials.") + required, "is missing"};

    out.bulletPlaceholders = ReadWhole(Member(Member(root, "", "bulletPool"), "bulletPool", "placeholders"),
                                       "bulletPool.placeholders", 1);
    out.startWave = ReadWhole(Member(Member(root, "", "level"), "level", "startWave"), "level.startWave", 0);
}

} // namespace

const IslandData::NamedColor* IslandData::FindMaterial(std::string_view name) const {
    for (const NamedColor& material : materials)
        if (material.name == name) return &material;
    return nullptr;
}

bool LoadIslandData(const std::filesystem::path& file, IslandData& out, std::string& error) {
    const std::string where = file.string();
    std::ifstream stream(file);
    if (!stream) {
        error = where + ": cannot be opened";
        return false;
    }
    std::stringstream text;
    text << stream.rdbuf();
    IslandData data;
    try {
        const json root = json::parse(text.str());
        Read(root, data);
    } catch (const json::parse_error& problem) {
        error = where + ": (whole file): not valid JSON at byte " + std::to_string(problem.byte);
        return false;
    } catch (const DataError& problem) {
        error = where + ": " + problem.field + ": " + problem.reason;
        return false;
    }
    out = std::move(data);
    return true;
}

} // namespace content
