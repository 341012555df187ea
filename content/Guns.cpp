/*
 * Turns a JSON list of guns into shared GunScriptable objects and publishes them through
 * Resources. RegisterGuns drives the path: LoadGunTable parses and checks the entries, each name
 * must then match a mesh in EquipmentKit, and only after that are the table and its guns
 * registered. FindGuns and GunData look up those same paths, so registration has to come first;
 * until then they log an error and return null.
 */
#include "content/Guns.h"

#include "content/DataFile.h"
#include "content/Equipment.h"
#include "game/player/GunScriptable.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <cctype>
#include <set>

namespace content {
namespace {

using namespace data;

// A gun's name is saved as the hand's gun and equipped by, so it keeps to letters, digits and
// underscores, and the axe's name would take the axe.
std::string ReadName(const json& value, const std::string& field) {
    std::string name = ReadText(value, field, false);
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes. "mac_2" passes here, "mac-2" throws.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            throw DataError{field, "\"" + name + "\" may hold only letters, digits and underscores"};
    if (name == EquipmentNames::AXE) throw DataError{field, "\"" + name + "\" is the axe's name"};
    return name;
}

void Read(const json& root, GunTable& out) {
    const json& guns = ReadList(Member(root, "", "guns"), "guns");
    std::set<std::string> names;
    for (size_t g = 0; g < guns.size(); ++g) {
        const std::string field = At("guns", g);
        const json& entry = guns[g];
        auto gun = std::make_shared<GunScriptable>();
        gun->name = ReadName(Member(entry, field, "name"), Join(field, "name"));
        // insert reports false when the name is already in the set, so the second of two equal
        // names is the one rejected.
        if (!names.insert(gun->name).second)
            throw DataError{Join(field, "name"), "\"" + gun->name + "\" is used by an earlier gun"};
        // Zero would fire every physics step or leave bullets hanging in the air.
        gun->fireCooldown = ReadPositive(Member(entry, field, "fireCooldown"), Join(field, "fireCooldown"));
        gun->bulletSpeed = ReadPositive(Member(entry, field, "bulletSpeed"), Join(field, "bulletSpeed"));
        out.guns.push_back(std::move(gun));
    }
}

} // namespace

bool LoadGunTable(const std::filesystem::path& file, GunTable& out, std::string& error) {
    std::vector<std::shared_ptr<GunScriptable>> guns;
    auto read = [](const json& root, std::vector<std::shared_ptr<GunScriptable>>& into) {
        GunTable table;
        Read(root, table);
        into = std::move(table.guns);
    };
    // Parsing fills a local list, so a failed load leaves the caller's table as it was.
    if (!LoadFile(file, guns, error, read)) return false;
    out.guns = std::move(guns);
    return true;
}

bool RegisterGuns(const std::filesystem::path& file, std::string& error) {
    auto table = std::make_shared<GunTable>();
    if (!LoadGunTable(file, *table, error)) return false;
    // Every name is checked before anything is registered, so one gun without a mesh rejects the
    // whole table and leaves Resources untouched.
    for (size_t g = 0; g < table->guns.size(); ++g)
        if (!EquipmentKit::HasShape(table->guns[g]->name)) {
            error = file.string() + ": " + data::At("guns", g) + ".name: \"" + table->guns[g]->name +
                    "\" has no mesh in the game";
            return false;
        }
    table->name = GUN_TABLE_PATH;
    platform::Resources::Register(GUN_TABLE_PATH, table);
    // Each gun registered here is the same object the table holds, so a change made through one is
    // seen through the other.
    for (const std::shared_ptr<GunScriptable>& gun : table->guns)
        platform::Resources::Register(GUN_DATA_PREFIX + gun->name, gun);
    return true;
}

std::shared_ptr<const GunTable> FindGuns() {
    auto table = platform::Resources::Load<GunTable>(GUN_TABLE_PATH);
    if (!table) platform::Log::Error(std::string("No guns registered as \"") + GUN_TABLE_PATH + "\"");
    return table;
}

std::shared_ptr<GunScriptable> GunData(const std::string& name) {
    auto gun = platform::Resources::Load<GunScriptable>(GUN_DATA_PREFIX + name);
    if (!gun)
        platform::Log::Error("No gun data registered as \"" + std::string(GUN_DATA_PREFIX) + name + "\"");
    return gun;
}

} // namespace content
