#pragma once
// The guns, read from content/data/guns.json: the one list of them. In upgrade order, each gun has its
// name (what the hands, the saves and the shop's icons know it by), its time between shots (seconds)
// and its bullets' speed (units per second). The hands, the upgrade order and the shop's first item all
// follow this list: a new gun is its entry there, its mesh (Equipment.cpp) and its icon (Sprites.cpp).
#include "platform/core/Asset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class GunScriptable;

namespace content {

constexpr const char* GUN_TABLE_PATH = "data/guns";
constexpr const char* GUN_DATA_PREFIX = "guns/";

struct GunTable : platform::Asset {
    std::vector<std::shared_ptr<GunScriptable>> guns; // in upgrade order, each named as its gun
};

// Reads and checks the file: at least one gun, names of letters, digits and underscores, none twice
// and none the axe's, both values positive. On failure returns false, leaves `out` as it was and says
// which file, which gun and why.
bool LoadGunTable(const std::filesystem::path& file, GunTable& out, std::string& error);

// Loads the file and registers the table as GUN_TABLE_PATH and every gun as GUN_DATA_PREFIX + its
// name; a gun must have a mesh. A bad file registers nothing, returns false and says why in `error`:
// the game does not start on it.
bool RegisterGuns(const std::filesystem::path& file, std::string& error);

// The registered table, or none (logged).
std::shared_ptr<const GunTable> FindGuns();
// The registered data of gun `name`, or none (logged) when the guns were not registered.
std::shared_ptr<GunScriptable> GunData(const std::string& name);

} // namespace content
