// Targets for the JSON data files under content/data. Each input is written to a file and loaded the
// way the game loads it: a bad file must come back as "file: field: reason" and leave what was loaded
// or registered before untouched (no numbers of the code's own stand in); a good one must hold only
// values the game can play with.
#include "tests/fuzz/FuzzTarget.h"

#include "content/Balance.h"
#include "content/Guns.h"
#include "content/Island.h"
#include "content/IslandData.h"
#include "content/ShopData.h"
#include "content/Waves.h"
#include "game/player/GunScriptable.h"
#include "platform/core/Resources.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

namespace fuzz {
namespace {

namespace fs = std::filesystem;

// An inclusive limit: the checks below accept 100000 itself. The tokens 100000 and 100001 put
// mutants on both sides of it.
constexpr int MAX_WHOLE = 100000; // what the readers call implausible
constexpr size_t GUNS = 3;        // the shop target's game has three guns

// Pieces spliced into mutants to reach parser edges. The brackets are unbalanced on purpose. 1e39
// fits a double but not a float, 1e400 fits neither, and 1e-400 is too small for a double.
// 2147483648 and 9223372036854775808 are one past the signed 32-bit and 64-bit maximum. The
// strings hold an escaped NUL, a lone surrogate and a byte that is not UTF-8.
const std::vector<std::string> JSON_TOKENS = {
    "{",
    "}",
    "[",
    "]",
    ":",
    ",",
    "\"",
    "null",
    "true",
    "false",
    "0",
    "-1",
    "1.5",
    "-0",
    "1e400",
    "-1e400",
    "1e39",
    "-1e39",
    "1e-400",
    "100000",
    "100001",
    "2147483648",
    "9223372036854775808",
    "18446744073709551615",
    "\"\"",
    "\"\\u0000\"",
    "\"\\ud800\"",
    "\"\xff\"",
    "[]",
    "{}",
    "[[[[[[[[",
    "]]]]]]]]",
};

// Adds each key twice, bare and in quotes: floor can land inside an existing string or misspell
// another key, while "floor" can stand as a whole JSON string. The targets also hand this list to
// Failed as the known field names, so a key left out here shows up as "?" in the summaries.
std::vector<std::string> WithKeys(std::initializer_list<const char*> keys) {
    std::vector<std::string> tokens = JSON_TOKENS;
    for (const char* key : keys) {
        tokens.push_back(key);
        tokens.push_back(std::string("\"") + key + "\"");
    }
    return tokens;
}

bool Finite(platform::Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Replaces the previous input completely. Binary mode keeps the bytes exactly as the mutator made
// them, and the explicit size lets embedded NUL bytes through.
void Write(const fs::path& file, std::string_view input) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(input.data(), static_cast<std::streamsize>(input.size()));
    FUZZ_CHECK(out.good(), "the harness could not write " + file.string());
}

// The reason of a failed load, checked for its form. Its shape is the target's summary: the field's
// path keeps the format's own keys and turns any other into "?", so misspelt keys count as one.
std::string Failed(const fs::path& file, const std::string& error, const std::vector<std::string>& keys) {
    // The loader must name the file by the same path it was given, since the comparison is on the
    // exact text.
    const std::string prefix = file.string() + ": ";
    // rfind with position 0 matches at the start of the text and nowhere else. The size test
    // refuses a message that stops after the file name.
    FUZZ_CHECK(error.rfind(prefix, 0) == 0 && error.size() > prefix.size(),
               "says no file and reason: " + error);
    const std::string_view rest = std::string_view(error).substr(prefix.size());
    // With no second ": " the whole rest is taken as the field, and the reason at the end becomes
    // empty.
    const size_t colon = rest.find(": ");
    std::string_view field = rest.substr(0, colon);
    std::string path;
    // Walks the dotted path one part at a time. For example, items[2].upgrades[0].amont becomes
    // items[].upgrades[].?, because Shape drops the digits and amont is no known key.
    while (!field.empty()) {
        const size_t dot = field.find('.');
        const std::string part = Shape(field.substr(0, dot));
        // The index brackets are cut off for the lookup but stay in the part that is printed, so a
        // list element still differs from the list itself.
        const std::string key = part.substr(0, part.find('['));
        // The two names in parentheses stand for places that have no key, so they are accepted
        // beside the key list.
        const bool known = key == "(top level)" || key == "(whole file)" ||
                           std::find(keys.begin(), keys.end(), key) != keys.end();
        path += (path.empty() ? "" : ".") + (known ? part : "?");
        // The last part has no dot after it, so the view is emptied and the loop ends. Otherwise
        // the dot is skipped too.
        field.remove_prefix(dot == std::string_view::npos ? field.size() : dot + 1);
    }
    // The driver keeps a mutant when its answer is new. Dropping numbers and quoted text from the
    // reason stops each new value from counting as a new answer and filling the pool.
    return "error " + path + ": " + Shape(colon == std::string_view::npos ? "" : rest.substr(colon + 2));
}

// Shipped files serve as seeds and are not written to; the targets write their inputs under the
// workspace folder instead.
fs::path Shipped(const char* name) {
    return fs::path(ISLEHOLD_SOURCE_DIR) / "content/data" / name;
}

Target Island(const Workspace& room) {
    Target t;
    t.name = "data_island";
    t.reads = "content::LoadIslandData (content/data/island.json)";
    t.seedFiles = {Shipped("island.json")};
    // After the keys come hex-like strings of 3, 8 and 9 digits, one with a leading # and one with
    // letters outside the hex range.
    t.tokens = WithKeys({"floor", "tileSize", "origin", "groupTiles", "materials", "greenMat", "whiteMat",
                         "floorEdge", "bulletPool", "placeholders", "level", "startWave", "FF0000FF", "FFF",
                         "#FFF", "FFFFFFFFF", "GG0000"});
    const fs::path file = room.dir / "island.json";
    // The path and keys are captured by value because the callable outlives this function and the
    // local target it is stored in.
    t.run = [file, keys = t.tokens](std::string_view input) {
        Write(file, input);
        content::IslandData data;
        // Marker values that a failed load has to leave in place. A loader that filled the
        // caller's object while still parsing would overwrite them and be caught below.
        data.tileSize = 7;
        data.groupTiles = {42};
        std::string error;
        if (!content::LoadIslandData(file, data, error)) {
            FUZZ_CHECK(data.tileSize == 7 && data.groupTiles == std::vector<int>{42},
                       "a failed load changed it");
            return Failed(file, error, keys);
        }
        FUZZ_CHECK(error.empty(), "loaded with an error: " + error);
        // The finite test is there for infinity, which would pass the lower bound. NaN fails
        // either half.
        FUZZ_CHECK(std::isfinite(data.tileSize) && data.tileSize >= 0.1f,
                   "tile size " + std::to_string(data.tileSize));
        FUZZ_CHECK(Finite(data.floorOrigin), "the floor's origin is not a point");
        // Checked apart from the loop, which would pass an empty list without a word.
        FUZZ_CHECK(!data.groupTiles.empty(), "no floor group");
        for (int tiles : data.groupTiles)
            FUZZ_CHECK(tiles >= 1 && tiles <= MAX_WHOLE, "a group of " + std::to_string(tiles) + " tiles");
        for (const char* required : {"greenMat", "whiteMat", "floorEdge"})
            FUZZ_CHECK(data.FindMaterial(required), std::string("no ") + required);
        FUZZ_CHECK(data.bulletPlaceholders >= 1 && data.bulletPlaceholders <= MAX_WHOLE, "placeholders");
        FUZZ_CHECK(data.startWave >= 0 && data.startWave <= MAX_WHOLE, "start wave");
        return std::string("ok");
    };
    return t;
}

Target Shop(const Workspace& room) {
    Target t;
    t.name = "data_shop";
    t.reads = "content::LoadShopCatalog (content/data/shop.json)";
    t.seedFiles = {Shipped("shop.json")};
    t.tokens =
        WithKeys({"items",    "itemNameID",  "itemType",    "Upgrade",          "Consumable",   "maxedName",
                  "upgrades", "upgradeName", "upgradeIcon", "upgradeCompounds", "compoundType", "amount",
                  "money",    "wood",        "iron",        "pistol",           "mac",          "scorpion",
                  "guns",     "guns_2",      "a-b"});
    const fs::path file = room.dir / "shop.json";
    t.run = [file, keys = t.tokens](std::string_view input) {
        Write(file, input);
        content::ShopCatalog catalog;
        // A marker entry with no item, so that clearing, appending to or replacing the list on
        // failure can be seen.
        catalog.entries.push_back({"before", nullptr});
        std::string error;
        if (!content::LoadShopCatalog(file, GUNS, catalog, error)) {
            // The size is tested first, so the index is not evaluated on an emptied list.
            FUZZ_CHECK(catalog.entries.size() == 1 && catalog.entries[0].maxedName == "before",
                       "a failed load changed it");
            return Failed(file, error, keys);
        }
        FUZZ_CHECK(error.empty(), "loaded with an error: " + error);
        FUZZ_CHECK(!catalog.entries.empty(), "no item");
        for (size_t i = 0; i < catalog.entries.size(); ++i) {
            const content::ShopCatalog::Entry& entry = catalog.entries[i];
            FUZZ_CHECK(entry.item, "an entry without its item");
            const ItemScriptable& item = *entry.item;
            FUZZ_CHECK(!item.itemNameID.empty(), "an empty id");
            // The cast matters: isalnum is undefined for negative values, which a plain char above
            // 127 can give. The token a-b supplies a hyphen for this rule to refuse.
            for (char c : item.itemNameID)
                FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(c)) || c == '_', "id " + item.itemNameID);
            // Comparing with earlier entries covers each pair once, and their item pointers were
            // already checked on earlier rounds.
            for (size_t j = 0; j < i; ++j)
                FUZZ_CHECK(catalog.entries[j].item->itemNameID != item.itemNameID, "two items share an id");
            FUZZ_CHECK(!item.upgrades.empty(), "an item without levels");
            // The first entry is held to the gun count, with two levels allowed per gun: 3 guns
            // give at most 6 levels. Later entries have no such ceiling here.
            if (i == 0) FUZZ_CHECK(item.upgrades.size() <= GUNS * 2, "more gun levels than guns");
            for (const ItemScriptable::ItemInfo& level : item.upgrades) {
                FUZZ_CHECK(level.upgradeIcon, "a level without its icon");
                FUZZ_CHECK(!level.upgradeCompounds.empty(), "a free level");
                for (const CompoundBase::CompundInfo& cost : level.upgradeCompounds) {
                    FUZZ_CHECK(cost.amount >= 1 && cost.amount <= MAX_WHOLE,
                               "costs " + std::to_string(cost.amount));
                    // An enum variable can hold a number that names no enumerator, so the value is
                    // checked as an int.
                    FUZZ_CHECK(CompoundBase::IsKind(static_cast<int>(cost.compoundType)),
                               "a cost of no kind");
                }
            }
        }
        // The count is capped so that good files give at most four answers: 4, 5 and 50 items all
        // say "ok 4". Without the cap each longer list would look new and join the pool.
        return "ok " + std::to_string(std::min<size_t>(catalog.entries.size(), 4));
    };
    return t;
}

Target Waves(const Workspace& room) {
    Target t;
    t.name = "data_waves";
    t.reads = "content::RegisterWaves (content/data/waves.json)";
    t.seedFiles = {Shipped("waves.json")};
    t.tokens = WithKeys({"waves", "spawnAmounts", "[0, 0, 0]", "[1, 1, 1]", "[100000, 100000, 100000]"});
    const fs::path file = room.dir / "waves.json";
    t.run = [file, keys = t.tokens](std::string_view input) {
        Write(file, input);
        // The registry outlives a single input, so a fresh marker table is registered each time to
        // hide what the last input left. Holding the pointer also keeps its address from being
        // reused, which makes the identity comparisons below reliable.
        auto before = std::make_shared<content::WaveTable>();
        platform::Resources::Register(content::WAVE_TABLE_PATH, before);
        std::string error;
        if (!content::RegisterWaves(file, error)) {
            FUZZ_CHECK(platform::Resources::LoadAsset(content::WAVE_TABLE_PATH) == before,
                       "a failed load registered a table");
            return Failed(file, error, keys);
        }
        FUZZ_CHECK(error.empty(), "loaded with an error: " + error);
        const auto table = platform::Resources::Load<content::WaveTable>(content::WAVE_TABLE_PATH);
        // A different pointer proves that the load replaced the marker and did not merely report
        // success.
        FUZZ_CHECK(table && table != before, "a good table was not registered");
        FUZZ_CHECK(!table->levels.empty(), "no wave");
        for (const LevelContainer::LevelInfo& wave : table->levels) {
            FUZZ_CHECK(wave.spawnAmounts.size() == static_cast<size_t>(content::SPAWN_POINT_COUNT),
                       "not one count per spawn point");
            // Single zero counts are allowed, so the sum decides whether the wave has an enemy at
            // all.
            long long total = 0;
            for (int count : wave.spawnAmounts) {
                FUZZ_CHECK(count >= 0 && count <= MAX_WHOLE, "a count of " + std::to_string(count));
                total += count;
            }
            FUZZ_CHECK(total > 0, "a wave without enemies never ends");
        }
        return "ok " + std::to_string(std::min<size_t>(table->levels.size(), 10));
    };
    return t;
}

Target Guns(const Workspace& room) {
    Target t;
    t.name = "data_guns";
    t.reads = "content::LoadGunTable, content::RegisterGuns (content/data/guns.json)";
    t.seedFiles = {Shipped("guns.json")};
    t.tokens = WithKeys(
        {"guns", "name", "pistol", "mac", "scorpion", "axe", "a-b", "fireCooldown", "bulletSpeed", "0.0001"});
    const fs::path file = room.dir / "guns.json";
    t.run = [file, keys = t.tokens](std::string_view input) {
        Write(file, input);
        content::GunTable table;
        // A null gun is the marker here; a loader that touched the list on failure would change
        // its size or fill the slot.
        table.guns.push_back(nullptr);
        auto before = std::make_shared<content::GunTable>();
        platform::Resources::Register(content::GUN_TABLE_PATH, before);
        std::string error;
        if (!content::LoadGunTable(file, table, error)) {
            FUZZ_CHECK(table.guns.size() == 1 && !table.guns[0], "a failed load changed it");
            std::string registerError;
            // The same bad file goes through the registering call as well, so the two entry points
            // cannot disagree about what is loadable.
            FUZZ_CHECK(!content::RegisterGuns(file, registerError), "registered a file it could not load");
            FUZZ_CHECK(platform::Resources::LoadAsset(content::GUN_TABLE_PATH) == before,
                       "a failed load registered guns");
            return Failed(file, error, keys);
        }
        FUZZ_CHECK(error.empty(), "loaded with an error: " + error);
        FUZZ_CHECK(!table.guns.empty(), "no gun");
        for (size_t g = 0; g < table.guns.size(); ++g) {
            const GunScriptable* gun = table.guns[g].get();
            // The pointer is tested before the name is read. The name axe is refused for a gun,
            // and it is among the tokens so that mutants try it.
            FUZZ_CHECK(gun && !gun->name.empty() && gun->name != "axe",
                       "gun " + std::to_string(g) + " has no name");
            for (char c : gun->name)
                FUZZ_CHECK(std::isalnum(static_cast<unsigned char>(c)) || c == '_', "name " + gun->name);
            for (size_t h = 0; h < g; ++h)
                FUZZ_CHECK(table.guns[h]->name != gun->name, "two guns named " + gun->name);
            for (float value : {gun->fireCooldown, gun->bulletSpeed})
                FUZZ_CHECK(std::isfinite(value) && value > 0 && value <= MAX_WHOLE,
                           gun->name + " has " + std::to_string(value));
        }
        // A gun the game has no mesh for is the register call's to refuse, and then it registers nothing.
        std::string registerError;
        // Reached only after the table itself passed, so the marker must still be registered if
        // this second step says no. Its message has to meet the same form as a loading error.
        if (!content::RegisterGuns(file, registerError)) {
            FUZZ_CHECK(platform::Resources::LoadAsset(content::GUN_TABLE_PATH) == before,
                       "a refused table was registered");
            return Failed(file, registerError, keys);
        }
        return std::string("ok ") + std::to_string(std::min<size_t>(table.guns.size(), 4));
    };
    return t;
}

Target Tuning(const Workspace& room) {
    Target t;
    t.name = "data_balance";
    t.reads = "content::RegisterBalance (content/data/balance.json)";
    t.seedFiles = {Shipped("balance.json")};
    // The last two tokens aim at narrowing: 1e-320 is a nonzero double that becomes 0 as a float,
    // and 3.5e38 lies above the largest float. The checks for positive, finite values catch either
    // one slipping through.
    t.tokens = WithKeys({"trees", "maxHealth", "respawnTime", "processing", "transferInterval", "enemies",
                         "name", "Enemy", "health", "damage", "speed", "moneyDrop", "1e-320", "3.5e38"});
    const fs::path file = room.dir / "balance.json";
    t.run = [file, keys = t.tokens](std::string_view input) {
        Write(file, input);
        auto before = std::make_shared<content::Balance>();
        platform::Resources::Register(content::BALANCE_PATH, before);
        std::string error;
        if (!content::RegisterBalance(file, error)) {
            FUZZ_CHECK(platform::Resources::LoadAsset(content::BALANCE_PATH) == before,
                       "a failed load registered numbers");
            return Failed(file, error, keys);
        }
        FUZZ_CHECK(error.empty(), "loaded with an error: " + error);
        // Goes through the FindBalance lookup, so the check covers it together with the
        // registration.
        const auto registered = content::FindBalance();
        FUZZ_CHECK(registered && registered != before, "good numbers were not registered");
        const content::Balance& balance = *registered;
        FUZZ_CHECK(balance.trees.maxHealth >= 1 && balance.trees.maxHealth <= MAX_WHOLE, "tree health");
        for (float value : {balance.trees.respawnTime, balance.processing.transferInterval})
            FUZZ_CHECK(std::isfinite(value) && value > 0 && value <= MAX_WHOLE,
                       "a rate or time of " + std::to_string(value));
        FUZZ_CHECK(!balance.enemies.empty(), "no kind of enemy");
        for (size_t e = 0; e < balance.enemies.size(); ++e) {
            const content::EnemyDef& kind = balance.enemies[e];
            FUZZ_CHECK(!kind.name.empty(), "an enemy without a template path");
            for (size_t f = 0; f < e; ++f)
                FUZZ_CHECK(balance.enemies[f].name != kind.name, "two kinds at " + kind.name);
            FUZZ_CHECK(kind.moneyDrop >= 0 && kind.moneyDrop <= MAX_WHOLE, "money drop");
            // Health and speed must be above zero, while money drop and damage may be zero.
            for (float value : {kind.health, kind.speed})
                FUZZ_CHECK(std::isfinite(value) && value > 0 && value <= MAX_WHOLE,
                           "an enemy's " + std::to_string(value));
            // Damage has no upper limit here, so the finite test is what stops infinity.
            FUZZ_CHECK(std::isfinite(kind.damage) && kind.damage >= 0,
                       "damage " + std::to_string(kind.damage));
        }
        return std::string("ok");
    };
    return t;
}

} // namespace

// The targets share one folder but use different file names, and those that register data use
// different resource paths. The folder has to exist for as long as they are run, since they write
// into it on each input.
std::vector<Target> DataFileTargets(const Workspace& room) {
    return {Island(room), Shop(room), Waves(room), Guns(room), Tuning(room)};
}

} // namespace fuzz
