/*
 * Parses the shop file into a ShopCatalog, checking values on the way. The readers nest as the
 * data does: Read walks the items, ReadLevel takes one level and ReadCost one price, and each is
 * given the path of its field so that a thrown DataError can name the exact spot. LoadShopCatalog
 * hands Read to LoadFile and passes the result to its caller only on success. Icon names are
 * resolved to sprites during reading, so the sprites have to be registered beforehand.
 */
#include "content/ShopData.h"

#include "content/DataFile.h"

#include "content/Sprites.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"

#include <cctype>
#include <set>

namespace content {
namespace {

using namespace data;

// The id prefixes saved keys, so it keeps to letters, digits and underscores.
std::string ReadId(const json& value, const std::string& field) {
    std::string id = ReadText(value, field, false);
    // "gun_1" passes and "gun-1" throws. The cast matters for bytes above 127: where char is
    // signed they are negative, and isalnum is undefined for such values.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            throw DataError{field, "\"" + id + "\" may hold only letters, digits and underscores"};
    return id;
}

// The match is exact, so "upgrade" in lower case is refused. A new item type needs a line here and
// a mention in the error text.
ShopItemType ReadItemType(const json& value, const std::string& field) {
    const std::string name = ReadText(value, field, false);
    if (name == "Upgrade") return ShopItemType::Upgrade;
    if (name == "Consumable") return ShopItemType::Consumable;
    throw DataError{field, "\"" + name + "\" is not an item type (Upgrade or Consumable)"};
}

CompoundBase::CompundInfo ReadCost(const json& value, const std::string& field) {
    CompoundBase::CompundInfo cost;
    const std::string typeField = Join(field, "compoundType");
    const std::string kind = ReadText(Member(value, field, "compoundType"), typeField, false);
    if (!CompoundBase::TryParse(kind, cost.compoundType))
        throw DataError{typeField, "\"" + kind + "\" is not a kind (" + CompoundBase::KindNames() + ")"};
    const std::string amountField = Join(field, "amount");
    const json& amount = Member(value, field, "amount");
    // Refuses fractions, quoted numbers and also 5.0, which JSON parsing stores as a
    // floating-point value.
    if (!amount.is_number_integer()) throw DataError{amountField, "must be a whole number"};
    // Read as a wide integer and range-checked before it is narrowed, so 0 or -5 stops at the
    // first test and a huge price at the second. The final cast keeps the value as long as
    // MAX_WHOLE itself fits in int32_t.
    const long long number = amount.get<long long>();
    if (number < 1) throw DataError{amountField, "must be at least 1"};
    if (number > MAX_WHOLE)
        throw DataError{amountField, "is implausibly large (at most " + std::to_string(MAX_WHOLE) + ")"};
    cost.amount = static_cast<int32_t>(number);
    return cost;
}

ItemScriptable::ItemInfo ReadLevel(const json& value, const std::string& field) {
    ItemScriptable::ItemInfo level;
    level.upgradeName = ReadText(Member(value, field, "upgradeName"), Join(field, "upgradeName"), false);
    const std::string iconField = Join(field, "upgradeIcon");
    const std::string icon = ReadText(Member(value, field, "upgradeIcon"), iconField, false);
    // Resolving the icon now turns a misspelt name into a load error that points at the field,
    // instead of a blank card later.
    level.upgradeIcon = platform::Resources::Load<platform::Sprite>(std::string(SPRITE_PATH) + icon);
    if (!level.upgradeIcon) throw DataError{iconField, "\"" + icon + "\" is not a sprite of the game"};
    const std::string costsField = Join(field, "upgradeCompounds");
    const json& costs = ReadList(Member(value, field, "upgradeCompounds"), costsField);
    for (size_t c = 0; c < costs.size(); ++c)
        level.upgradeCompounds.push_back(ReadCost(costs[c], At(costsField, c)));
    return level;
}

void Read(const json& root, size_t guns, ShopCatalog& out) {
    const json& items = ReadList(Member(root, "", "items"), "items");
    std::set<std::string> ids;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string field = At("items", i);
        const json& entry = items[i];
        auto item = std::make_shared<ItemScriptable>();
        const std::string idField = Join(field, "itemNameID");
        // Read outside the try block below, because the handler there adds this id to its message;
        // an error in the id itself is reported by index alone.
        item->itemNameID = ReadId(Member(entry, field, "itemNameID"), idField);
        // insert reports false in second when the id is already in the set. Two items with one id
        // would share saved keys and a resource path.
        if (!ids.insert(item->itemNameID).second)
            throw DataError{idField, "\"" + item->itemNameID + "\" is used by an earlier item"};
        item->name = item->itemNameID;
        std::string maxed;
        try {
            item->itemType = ReadItemType(Member(entry, field, "itemType"), Join(field, "itemType"));
            maxed = ReadText(Member(entry, field, "maxedName"), Join(field, "maxedName"), false);
            const std::string levelsField = Join(field, "upgrades");
            // With three guns the first item may have 3 * 2 = 6 levels, and a seventh is an error.
            // Later items have no such limit.
            const json& levels = ReadList(Member(entry, field, "upgrades"), levelsField);
            // Each level of the first item earns the player one gun in one hand.
            if (i == 0 && levels.size() > guns * 2)
                throw DataError{levelsField, "the first item arms the player and may have at most " +
                                                 std::to_string(guns * 2) + " levels, two per gun"};
            for (size_t l = 0; l < levels.size(); ++l)
                item->upgrades.push_back(ReadLevel(levels[l], At(levelsField, l)));
        } catch (DataError& problem) {
            // An index alone is hard to find in a long file: name the item too.
            problem.reason += " (item \"" + item->itemNameID + "\")";
            // The error was caught by reference, so this bare throw passes on the same object with
            // the longer reason.
            throw;
        }
        // Reached once the whole item has passed its checks, so a half-read item does not enter
        // the catalog.
        out.entries.push_back({maxed, std::move(item)});
    }
}

} // namespace

bool LoadShopCatalog(const std::filesystem::path& file, size_t guns, ShopCatalog& out, std::string& error) {
    std::vector<ShopCatalog::Entry> entries;
    auto read = [guns](const json& root, std::vector<ShopCatalog::Entry>& into) {
        // Read fills a local catalog and the entries are moved out after it returns, so a throw
        // halfway through leaves nothing in the target list.
        ShopCatalog catalog;
        Read(root, guns, catalog);
        into = std::move(catalog.entries);
    };
    if (!LoadFile(file, entries, error, read)) return false;
    // Only the entries are replaced, and only after a successful load; on failure the caller's
    // catalog stays as it was.
    out.entries = std::move(entries);
    return true;
}

} // namespace content
