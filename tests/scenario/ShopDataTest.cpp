// The shop's data file: the shipped one loads, and every kind of mistake stops with the file, the
// field and the reason.
#include "content/ShopData.h"
#include "content/Guns.h"
#include "content/Shop.h"
#include "content/Sprites.h"
#include "game/player/GunScriptable.h"
#include "game/player/PlayerController.h"
#include "game/shop/ShopItem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Kind = CompoundBase::CompoundType;
// Besides filling the table in SetUp, this is the gun count handed to LoadShopCatalog below. At
// two levels per gun, 3 guns allow 6 levels, which is why the case that lists 7 must be refused.
constexpr size_t GUNS = 3; // the mistakes' game has three guns, so its first item has at most six levels

// Each test gets a new fixture object, so the engine, the temporary directory and the small gun
// table start afresh. Only the log echo is switched off and has to be put back by hand in
// TearDown.
class ShopDataTest : public testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetEcho(false);
        content::RegisterSprites(); // icons are checked against them
        // The shop arms the player with the game's guns: this one has GUNS of them.
        auto guns = std::make_shared<content::GunTable>();
        // The guns keep their default values, since these tests depend on how many there are and
        // not on what they hold.
        for (size_t g = 0; g < GUNS; ++g)
            guns->guns.push_back(std::make_shared<GunScriptable>());
        platform::Resources::Register(content::GUN_TABLE_PATH, guns);
    }
    void TearDown() override { platform::Log::SetEcho(true); }
    // Every call writes over the same shop.json, so a case never sees the text of the one before.
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned.
    fs::path Write(const std::string& text) {
        const fs::path file = dir / "shop.json";
        std::ofstream(file) << text;
        return file;
    }

    platform::Engine engine;
    testing_support::TempDir dir{"shopdata"};
};

TEST_F(ShopDataTest, TheShippedShopListsTwoLevelsPerGunEachWithItsGun) {
    content::ShopCatalog catalog;
    std::string error;
    content::GunTable shippedGuns;
    // The guns are loaded before the shop because their number is an argument of the shop's
    // loader. Their names are also what the icons are compared with further down.
    ASSERT_TRUE(
        content::LoadGunTable(fs::path(ISLEHOLD_SOURCE_DIR) / "content/data/guns.json", shippedGuns, error))
        << error;
    ASSERT_TRUE(content::LoadShopCatalog(fs::path(ISLEHOLD_SOURCE_DIR) / "content/data/shop.json",
                                         shippedGuns.guns.size(), catalog, error))
        << error;
    ASSERT_GE(catalog.entries.size(), 1u);
    const ItemScriptable& guns = *catalog.entries[0].item;
    EXPECT_EQ(guns.itemNameID, "guns");
    EXPECT_EQ(guns.itemType, ShopItemType::Upgrade);
    // Every level of the first item earns the next gun, left hand then right.
    ASSERT_EQ(guns.upgrades.size(), shippedGuns.guns.size() * 2);
    for (size_t l = 0; l < guns.upgrades.size(); ++l) {
        SCOPED_TRACE(guns.upgrades[l].upgradeName);
        ASSERT_TRUE(guns.upgrades[l].upgradeIcon);
        // Halving the index pairs the levels: 0 and 1 give gun 0, 2 and 3 give gun 1. The size
        // check above keeps l / 2 inside the gun list.
        EXPECT_EQ(guns.upgrades[l].upgradeIcon->name, shippedGuns.guns[l / 2]->name)
            << "the card shows the gun the level earns";
    }

    // The first gun costs what the tutorial's road leaves a new player with: three iron, no money.
    const std::vector<CompoundBase::CompundInfo>& first = guns.upgrades[0].upgradeCompounds;
    // A fatal check, because the next lines index the first entry.
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].compoundType, Kind::iron);
    EXPECT_EQ(first[0].amount, 3);
    // Every later gun asks for the coins the waves drop, more than the one before.
    int previousMoney = 0;
    // Starts at level 1 because the first level costs iron alone. With previousMoney at 0, level 1
    // must ask for at least one coin.
    for (size_t l = 1; l < guns.upgrades.size(); ++l) {
        // Money is summed over all of a level's cost entries, so a price split in two still counts
        // whole. A level without money totals 0 and fails, and so does one that merely equals the
        // level before it.
        int money = 0;
        for (const CompoundBase::CompundInfo& cost : guns.upgrades[l].upgradeCompounds)
            if (cost.compoundType == Kind::money) money += cost.amount;
        EXPECT_GT(money, previousMoney) << "level " << l;
        previousMoney = money;
    }
}

TEST_F(ShopDataTest, ABadFileStopsTheShopFromRegisteringAtAll) {
    // The empty cost list is the one mistake here; the JSON parses and the icon is a registered
    // sprite.
    const fs::path file = Write(R"({"items": [{"itemNameID": "guns", "itemType": "Upgrade", "maxedName": "M",
        "upgrades": [{"upgradeName": "A", "upgradeIcon": "pistol", "upgradeCompounds": []}]}]})");
    std::string error;
    EXPECT_FALSE(content::RegisterShop(file, error));
    // The whole message is compared, while the table of mistakes below looks only for its parts.
    EXPECT_EQ(error,
              file.string() +
                  ": items[0].upgrades[0].upgradeCompounds: must list at least one entry (item \"guns\")");
    // The catalog, the card template and the holder must all be absent: a refused file may not
    // leave the shop half registered.
    EXPECT_EQ(platform::Resources::Load<content::ShopCatalog>(content::SHOP_CATALOG_PATH), nullptr);
    EXPECT_EQ(platform::Resources::Load(content::SHOP_ITEM_TEMPLATE), nullptr);
    EXPECT_EQ(platform::Resources::Load(ShopItem::HOLDER_PATH), nullptr);
}

TEST_F(ShopDataTest, AMistakeNamesTheFileTheFieldAndTheReason) {
    // A valid level that the cases reuse, so that a refusal comes from the part each case changes.
    const std::string level = R"({"upgradeName": "A", "upgradeIcon": "gear",
                                  "upgradeCompounds": [{"compoundType": "money", "amount": 2}]})";
    // Wraps the given fields in an item whose id is always "guns", the name the check on the
    // message's ending expects.
    auto item = [&](const std::string& fields) {
        return R"({"items": [{"itemNameID": "guns", "itemType": "Upgrade", "maxedName": "M", )" + fields +
               "}]}";
    };
    struct Case {
        std::string text;
        std::string field; // empty: the file is good
        std::string reason;
    };
    // Some texts hold two mistakes and so fix which is reported first: the level with the unknown
    // icon "gun" also has an empty cost list, yet the icon is the field expected.
    const Case cases[] = {
        {"{\"items\": [", "(whole file)", "not valid JSON"},
        {"[]", "(top level)", "must be an object"},
        {"{}", "items", "is missing"},
        {R"({"items": []})", "items", "at least one"},
        {item(R"("upgrades": [)" + level + "]"), "", ""}, // the smallest good file
        {R"({"items": [{"itemNameID": "guns and more", "itemType": "Upgrade", "maxedName": "M", "upgrades": [)" +
             level + "]}]}",
         "items[0].itemNameID", "letters, digits and underscores"},
        {R"({"items": [{"itemNameID": "guns", "itemType": "Weapon", "maxedName": "M", "upgrades": [)" +
             level + "]}]}",
         "items[0].itemType", "\"Weapon\" is not an item type"},
        {R"({"items": [{"itemNameID": "guns", "itemType": "Upgrade", "upgrades": [)" + level + "]}]}",
         "items[0].maxedName", "is missing"},
        {item(R"("upgrades": [])"), "items[0].upgrades", "at least one"},
        {item(R"("upgrades": [)" + level + "," + level + "," + level + "," + level + "," + level + "," +
              level + "," + level + "]"),
         "items[0].upgrades", "at most 6 levels, two per gun"},
        {item(R"("upgrades": [{"upgradeName": "A", "upgradeIcon": "gun", "upgradeCompounds": []}])"),
         "items[0].upgrades[0].upgradeIcon", "\"gun\" is not a sprite"},
        {item(R"("upgrades": [{"upgradeName": "A", "upgradeIcon": "gear", "upgradeCompounds": []}])"),
         "items[0].upgrades[0].upgradeCompounds", "at least one"},
        {item(R"("upgrades": [)" + level + R"(, {"upgradeName": "B", "upgradeIcon": "gear",
              "upgradeCompounds": [{"compoundType": "gold", "amount": 1}]}])"),
         "items[0].upgrades[1].upgradeCompounds[0].compoundType", "\"gold\" is not a kind (money, wood or iron)"},
        {item(R"("upgrades": [{"upgradeName": "A", "upgradeIcon": "gear",
              "upgradeCompounds": [{"compoundType": "wood", "amount": 0}]}])"),
         "items[0].upgrades[0].upgradeCompounds[0].amount", "at least 1"},
        {item(R"("upgrades": [{"upgradeName": "A", "upgradeIcon": "gear",
              "upgradeCompounds": [{"compoundType": "wood", "amount": 2.5}]}])"),
         "items[0].upgrades[0].upgradeCompounds[0].amount", "whole number"},
        {item(R"("upgrades": [{"upgradeName": "A", "upgradeIcon": "gear",
              "upgradeCompounds": [{"compoundType": "wood"}]}])"),
         "items[0].upgrades[0].upgradeCompounds[0].amount", "is missing"},
        {R"({"items": [{"itemNameID": "a", "itemType": "Upgrade", "maxedName": "M", "upgrades": [)" + level +
             R"(]}, {"itemNameID": "a", "itemType": "Consumable", "maxedName": "M", "upgrades": [)" + level +
             "]}]}",
         "items[1].itemNameID", "used by an earlier item"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path file = Write(c.text);
        content::ShopCatalog catalog;
        // A marker entry put in before loading, to show that a refused file neither clears the
        // catalog nor adds to it.
        catalog.entries.push_back({"kept", nullptr});
        std::string error;
        const bool loaded = content::LoadShopCatalog(file, GUNS, catalog, error);
        if (c.field.empty()) {
            EXPECT_TRUE(loaded) << error;
            continue;
        }
        EXPECT_FALSE(loaded);
        // The colon and space after the field make the match exact: "items: " is not found in a
        // message about "items[0].maxedName: ".
        EXPECT_NE(error.find(file.string() + ": " + c.field + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // Inside an item, the message names it as well as its index.
        const bool inItem =
            c.field.rfind("items[", 0) == 0 && c.field.find(".itemNameID") == std::string::npos;
        // The item's name must be the very end of the message: its first occurrence has to sit 13
        // characters, the length of (item "guns"), before the end. For mistakes outside an item,
        // or in the id itself, it must not appear at all.
        EXPECT_EQ(error.find("(item \""),
                  inItem ? error.size() - std::string("(item \"guns\")").size() : std::string::npos)
            << error;
        ASSERT_EQ(catalog.entries.size(), 1u) << "a bad file changes nothing";
        EXPECT_EQ(catalog.entries[0].maxedName, "kept");
    }

    std::string error;
    content::ShopCatalog catalog;
    // Nothing writes absent.json, so this covers a file that cannot be opened, apart from one that
    // opens but does not parse.
    EXPECT_FALSE(content::LoadShopCatalog(dir / "absent.json", GUNS, catalog, error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

} // namespace
