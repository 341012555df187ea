#include "content/Guns.h"

#include "content/DataFile.h"
#include "game/player/GunScriptable.h"
#include "game/player/PlayerController.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace content {
namespace {

using namespace data;

std::string KnownGuns() {
    std::string names;
    for (const char* gun : PlayerController::WEAPON_ORDER)
        names += (names.empty() ? "" : ", ") + std::string(gun);
    return names;
}

void Read(const json& root, GunTable& out) {
    const json& guns = Member(root, "", "guns");
    if (!guns.is_object()) throw DataError{"guns", "must be an object of guns by name"};
    for (const auto& [name, entry] : guns.items()) {
        bool known = false;
        for (const char* gun : PlayerController::WEAPON_ORDER)
            known = known || name == gun;
        if (!known)
            throw DataError{Join("guns", name.c_str()), "is not a gun of the game (" + KnownGuns() + ")"};
    }
    for (const char* name : PlayerController::WEAPON_ORDER) {
        const std::string field = Join("guns", name);
        const json& entry = Member(guns, "guns", name);
        auto gun = std::make_shared<GunScriptable>();
        gun->name = name;
        // Zero would fire every physics step or leave bullets hanging in the air.
        gun->fireCooldown = ReadPositive(Member(entry, field, "fireCooldown"), Join(field, "fireCooldown"));
        gun->bulletSpeed = ReadPositive(Member(entry, field, "bulletSpeed"), Join(field, "bulletSpeed"));
        out.guns.push_back(std::move(gun));
    }
}

} // namespace

bool LoadGunTable(const std::filesystem::path& file, GunTable& out, std::string& error) {
    return LoadFile(file, out, error, Read);
}

bool RegisterGuns(const std::filesystem::path& file, std::string& error) {
    GunTable table;
    if (!LoadGunTable(file, table, error)) return false;
    for (const std::shared_ptr<GunScriptable>& gun : table.guns)
        platform::Resources::Register(GUN_DATA_PREFIX + gun->name, gun);
    return true;
}

std::shared_ptr<GunScriptable> GunData(const std::string& name) {
    auto gun = platform::Resources::Load<GunScriptable>(GUN_DATA_PREFIX + name);
    if (!gun)
        platform::Log::Error("No gun data registered as \"" + std::string(GUN_DATA_PREFIX) + name + "\"");
    return gun;
}

} // namespace content
