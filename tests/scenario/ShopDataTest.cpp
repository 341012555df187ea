// The shop's data file: the shipped one loads, and every kind of mistake stops with the file, the
// field and the reason.
#include "content/ShopData.h"
#include "content/Sprites.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using Kind = CompoundBase::CompoundType;

class ShopDataTest : public testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetEcho(false);
        content::RegisterSprites(); // icons are checked against them
    }
    void TearDown() override { platform::Log::SetEcho(true); }
    fs::path Write(const std::string& text) {
        const fs::path file = dir / "shop.json";
        std::ofstream(file) << text;
        return file;
    }

    platform::Engine engine;
    testing_support::TempDir dir{"shopdata"};
};

TEST_F(ShopDataTest, TheShippedShopListsTheSixGunLevels) {
    content::ShopCatalog catalog;
    std::string error;
    ASSERT_TRUE(
        content::LoadShopCatalog(fs::path(ISLEHOLD_SOURCE_DIR) / "content/data/shop.json", catalog, error))
        << error;
    ASSERT_EQ(catalog.entries.size(), 1u);
    const ItemScriptable& guns = *catalog.entries[0].item;
    EXPECT_EQ(guns.itemNameID, "guns");
    EXPECT_EQ(guns.itemType, ShopItemType::Upgrade);
    ASSERT_EQ(guns.upgrades.size(), 6u) << "one level per gun and hand";
    EXPECT_EQ(guns.upgrades[0].upgradeName, "PISTOL");
    ASSERT_EQ(guns.upgrades[0].upgradeCompounds.size(), 2u);
    EXPECT_EQ(guns.upgrades[0].upgradeCompounds[1].compoundType, Kind::wood);
    EXPECT_EQ(guns.upgrades[0].upgradeCompounds[1].amount, 3);
    for (const auto& level : guns.upgrades)
        EXPECT_TRUE(level.upgradeIcon) << level.upgradeName;
}

TEST_F(ShopDataTest, AMistakeNamesTheFileTheFieldAndTheReason) {
    const std::string level = R"({"upgradeName": "A", "upgradeIcon": "gear",
                                  "upgradeCompounds": [{"compoundType": "money", "amount": 2}]})";
    auto item = [&](const std::string& fields) {
        return R"({"items": [{"itemNameID": "guns", "itemType": "Upgrade", "maxedName": "M", )" + fields +
               "}]}";
    };
    struct Case {
        std::string text;
        std::string field; // empty: the file is good
        std::string reason;
    };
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
        {item(R"("upgrades": [{"upgradeName": "A", "upgradeIcon": "gun", "upgradeCompounds": []}])"),
         "items[0].upgrades[0].upgradeIcon", "\"gun\" is not a sprite"},
        {item(R"("upgrades": [{"upgradeName": "A", "upgradeIcon": "gear", "upgradeCompounds": []}])"),
         "items[0].upgrades[0].upgradeCompounds", "at least one"},
        {item(R"("upgrades": [)" + level + R"(, {"upgradeName": "B", "upgradeIcon": "gear",
              "upgradeCompounds": [{"compoundType": "gold", "amount": 1}]}])"),
         "items[0].upgrades[1].upgradeCompounds[0].compoundType", "\"gold\" is not a kind"},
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
        catalog.entries.push_back({"kept", nullptr});
        std::string error;
        const bool loaded = content::LoadShopCatalog(file, catalog, error);
        if (c.field.empty()) {
            EXPECT_TRUE(loaded) << error;
            continue;
        }
        EXPECT_FALSE(loaded);
        EXPECT_NE(error.find(file.string() + ": " + c.field + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        ASSERT_EQ(catalog.entries.size(), 1u) << "a bad file changes nothing";
        EXPECT_EQ(catalog.entries[0].maxedName, "kept");
    }

    std::string error;
    content::ShopCatalog catalog;
    EXPECT_FALSE(content::LoadShopCatalog(dir / "absent.json", catalog, error));
    EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

} // namespace
