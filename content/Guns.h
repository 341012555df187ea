#pragma once
// The guns' data, read from content/data/guns.json: for every gun of the upgrade order its time
// between shots (seconds) and its bullets' speed (units per second), each registered as an asset
// "guns/" + its name, where the character's guns take it from.
#include "platform/core/Asset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class GunScriptable;

namespace content {

constexpr const char* GUN_DATA_PREFIX = "guns/";

struct GunTable {
    std::vector<std::shared_ptr<GunScriptable>> guns; // in upgrade order, each named as its gun
};

// Reads and checks the file: every gun of the upgrade order is listed, no other, with both values
// positive. On failure returns false and says which file, which gun and why.
bool LoadGunTable(const std::filesystem::path& file, GunTable& out, std::string& error);

// Loads the file and registers every gun as GUN_DATA_PREFIX + its name. A bad file registers nothing,
// returns false and says why in `error`: the game does not start on it.
bool RegisterGuns(const std::filesystem::path& file, std::string& error);

// The registered data of gun `name`, or none (logged) when the guns were not registered.
std::shared_ptr<GunScriptable> GunData(const std::string& name);

} // namespace content
