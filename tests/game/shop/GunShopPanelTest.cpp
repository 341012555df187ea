// The shop's saved progress per item and the cards it builds from it.
#include "tests/game/shop/ShopFixture.h"

#include "game/shop/GunShopPanel.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/CanvasGroup.h"

#include <optional>

namespace shoptest {
namespace {

using platform::Prefs;

std::shared_ptr<ItemScriptable> Item(const char* id, ShopItemType type,
                                     std::vector<ItemScriptable::ItemInfo> levels) {
    auto item = std::make_shared<ItemScriptable>();
    item->itemNameID = id;
    item->itemType = type;
    item->upgrades = std::move(levels);
    return item;
}

GunShopPanel::ItemInfo Listed(std::shared_ptr<ItemScriptable> item, const char* maxedName = "MAXED OUT") {
    GunShopPanel::ItemInfo info;
    info.maxedName = maxedName;
    info.item = std::move(item);
    return info;
}

class GunShopPanelTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        Prefs::Use(store.get());
    }
    void TearDown() override {
        Prefs::Use(nullptr);
        ShopFixture::TearDown();
    }

    std::shared_ptr<ItemScriptable> guns =
        Item("guns", ShopItemType::Upgrade,
             {Level("PISTOL", {{Kind::money, 10}, {Kind::wood, 3}}),
              Level("MAC", {{Kind::money, 20}, {Kind::iron, 4}, {Kind::wood, 2}})});
    std::unique_ptr<platform::PrefStore> store = platform::PrefStore::OpenInMemory();
};

TEST_F(GunShopPanelTest, LoadReadsTheSavedLevelAndOwedAmounts) {
    struct Case {
        const char* name;
        std::optional<int> savedUpgrade;
        const char* savedRemains; // nullptr: no key
        int level;
        std::vector<int> owed;
        bool maxed;
        const char* warning = nullptr; // what a damaged save is reported as
    };
    const Case cases[] = {
        {"nothing saved: the first level, nothing paid", {}, nullptr, 0, {10, 3}, false},
        {"partly paid", 0, "6|0", 0, {6, 0}, false},
        {"an empty text means nothing paid", 1, "", 1, {20, 4, 2}, false},
        {"extra parts are ignored", 0, "6|0|99|7", 0, {6, 0}, false},
        {"maxed at load owes nothing", 2, "0|0|0", 2, {}, true},
        {"beyond the last level is maxed too", 9, "5", 9, {}, true},
        {"a part that is no number counts as paid", 0, "x|2", 0, {0, 2}, false, "\"guns_remains\""},
        {"trailing junk is no number either", 0, "6|2b", 0, {6, 0}, false, "part 2"},
        {"below the first level starts from it", -2, "4|1", 0, {4, 1}, false, "\"guns_upgrade\" is -2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::DeleteAll();
        if (c.savedUpgrade) Prefs::SetInt("guns_upgrade", *c.savedUpgrade);
        if (c.savedRemains) Prefs::SetString("guns_remains", c.savedRemains);
        GunShopPanel::ItemInfo info = Listed(guns);
        platform::LogCapture log;
        info.Load();
        EXPECT_EQ(info.currentUpgrade, c.level);
        EXPECT_EQ(info.remainUpgrades, c.owed);
        EXPECT_EQ(info.isMaxed(), c.maxed);
        EXPECT_EQ(info.GetCurrentItem() == nullptr, c.maxed);
        if (c.warning) {
            EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, c.warning));
        } else {
            EXPECT_EQ(log.Count(platform::LogLevel::Warning), 0);
        }
        if (c.savedRemains) {
            EXPECT_EQ(Prefs::GetString("guns_remains"), c.savedRemains) << "loading writes nothing";
        }
    }
}

TEST_F(GunShopPanelTest, SaveUpgradeAndProgressFollowTheLevels) {
    GunShopPanel::ItemInfo info = Listed(guns);
    info.Load();
    EXPECT_FLOAT_EQ(info.GetCompletedPercent(), 0);

    // 10 money and 3 wood, 4 money and all the wood paid: 7 of 13.
    info.remainUpgrades = {6, 0};
    EXPECT_FLOAT_EQ(info.GetCompletedPercent(), 7.0f / 13.0f);
    info.Save();
    EXPECT_EQ(Prefs::GetInt("guns_upgrade", -1), 0);
    EXPECT_EQ(Prefs::GetString("guns_remains"), "6|0") << "no spaces, no trailing separator";

    GunShopPanel::ItemInfo reloaded = Listed(guns);
    reloaded.Load();
    EXPECT_EQ(reloaded.remainUpgrades, (std::vector<int>{6, 0}));

    info.remainUpgrades = {0, 0};
    EXPECT_FLOAT_EQ(info.GetCompletedPercent(), 1);
    info.Upgrade();
    EXPECT_EQ(info.currentUpgrade, 1);
    EXPECT_EQ(info.GetCurrentItem()->upgradeName, "MAC");
    EXPECT_EQ(info.remainUpgrades, (std::vector<int>{20, 4, 2})) << "the next level starts with full costs";
    info.Save();
    EXPECT_EQ(Prefs::GetString("guns_remains"), "20|4|2");

    info.remainUpgrades = {0, 0, 0};
    info.Upgrade();
    EXPECT_TRUE(info.isMaxed());
    EXPECT_EQ(info.remainUpgrades, (std::vector<int>{0, 0, 0}))
        << "a maxed item keeps the settled last level";
    info.Save();
    EXPECT_EQ(Prefs::GetInt("guns_upgrade"), 2);
    EXPECT_EQ(Prefs::GetString("guns_remains"), "0|0|0");
}

class ShopPanelCards : public GunShopPanelTest {
protected:
    GunShopPanel* BuildPanel(std::vector<GunShopPanel::ItemInfo> items, bool startShown) {
        engine.GetScene().BeginBatch();
        platform::SceneObject* root = UiObject("GunShopPanel", canvas);
        root->AddComponent<platform::CanvasGroup>();
        auto* panel = root->AddComponent<GunShopPanel>();
        panel->itemParent = &UiObject("Items", &root->GetTransform())->GetTransform();
        panel->shopItemPrefab = cardTemplate;
        panel->items = std::move(items);
        root->SetActive(startShown);
        engine.GetScene().EndBatch();
        return panel;
    }
    ShopItem* Card(const GunShopPanel& panel, size_t index) const {
        return panel.itemParent->GetChild(index)->GetSceneObject().GetComponent<ShopItem>();
    }
};

TEST_F(ShopPanelCards, OneCardPerItemShowsItsSavedProgress) {
    Prefs::SetInt("guns_upgrade", 1);
    Prefs::SetString("guns_remains", "5|0|2");
    Prefs::SetInt("boots_upgrade", 1); // maxed: it has one level
    auto ammo = Item("ammo", ShopItemType::Consumable, {Level("AMMO", {{Kind::money, 5}})});
    auto boots =
        Item("boots", ShopItemType::Upgrade, {Level("BOOTS", {{Kind::wood, 1}}, NamedSprite("boots"))});
    GunShopPanel* panel = BuildPanel({Listed(guns), Listed(ammo), Listed(boots, "FAST FEET")}, true);
    Frames(1);

    ASSERT_EQ(panel->itemParent->ChildCount(), 3u);
    const ShopItem* gunCard = Card(*panel, 0);
    EXPECT_EQ(gunCard->itemName->text, "MAC");
    EXPECT_EQ(HoldersOf(*gunCard),
              (std::vector<Shown>{{Kind::money, "5", moneyIcon}, {Kind::wood, "2", woodIcon}}));
    EXPECT_FLOAT_EQ(gunCard->progressBar->Value(), 19.0f / 26.0f);

    const ShopItem* ammoCard = Card(*panel, 1);
    EXPECT_EQ(ammoCard->itemID, 1);
    EXPECT_FALSE(ammoCard->progressBar->GetSceneObject().ActiveSelf());

    const ShopItem* bootsCard = Card(*panel, 2);
    Seconds(0.6f);
    EXPECT_EQ(bootsCard->itemName->text, "FAST FEET");
    EXPECT_EQ(bootsCard->itemIcon->sprite, boots->upgrades.back().upgradeIcon) << "the last level's icon";
    EXPECT_EQ(ButtonLabel(*bootsCard), "MAXED");
    EXPECT_FLOAT_EQ(bootsCard->progressBar->Value(), 1);

    // Cards stand one below the other, and each hands out its own button.
    const auto* first = gunCard->GetSceneObject().GetComponent<platform::RectTransform>();
    const auto* second = ammoCard->GetSceneObject().GetComponent<platform::RectTransform>();
    EXPECT_EQ(second->AnchoredPosition() - first->AnchoredPosition(), panel->cardSpacing);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel->GetItemButton(i), Card(*panel, static_cast<size_t>(i))->GetButton());
    EXPECT_EQ(panel->GetItemButton(3), nullptr);
    EXPECT_EQ(panel->GetItemButton(-1), nullptr);
}

TEST_F(ShopPanelCards, ADamagedSavedLevelBuildsTheFirstLevelsCardAndSaysSo) {
    Prefs::SetInt("guns_upgrade", -1);
    platform::LogCapture log;
    GunShopPanel* panel = BuildPanel({Listed(guns)}, true);
    Frames(1);
    const ShopItem* card = Card(*panel, 0);
    EXPECT_EQ(card->itemName->text, "PISTOL");
    EXPECT_EQ(HoldersOf(*card),
              (std::vector<Shown>{{Kind::money, "10", moneyIcon}, {Kind::wood, "3", woodIcon}}));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "guns_upgrade"));
    EXPECT_EQ(Prefs::GetInt("guns_upgrade"), -1) << "nothing is written until a purchase";
}

TEST_F(ShopPanelCards, AHiddenShopBuildsItsCardsTheFirstTimeItShowsAndClosesWithAFade) {
    GunShopPanel* panel = BuildPanel({Listed(guns)}, false);
    Frames(3);
    EXPECT_EQ(panel->itemParent->ChildCount(), 0u);
    EXPECT_EQ(panel->GetItemButton(0), nullptr);

    panel->ActiveSmooth(true, 0.5f);
    Frames(1);
    ASSERT_EQ(panel->itemParent->ChildCount(), 1u);
    EXPECT_EQ(Card(*panel, 0)->itemName->text, "PISTOL");

    Seconds(0.6f);
    panel->ClosePanel();
    Seconds(0.25f);
    EXPECT_TRUE(panel->GetSceneObject().ActiveSelf()) << "still fading out";
    Seconds(0.3f);
    EXPECT_FALSE(panel->GetSceneObject().ActiveSelf());
    panel->ActiveSmooth(true, 0.5f);
    Frames(1);
    EXPECT_EQ(panel->itemParent->ChildCount(), 1u) << "built once only";
}

TEST_F(ShopPanelCards, AnItemWithoutDataOrAMissingTemplateLeavesTheRestStanding) {
    auto empty = Item("empty", ShopItemType::Upgrade, {});
    GunShopPanel* panel = BuildPanel({Listed(guns), Listed(nullptr, "NOTHING"), Listed(empty, "NONE")}, true);
    Frames(1);
    ASSERT_EQ(panel->itemParent->ChildCount(), 3u) << "card i stays the card of item i";
    EXPECT_EQ(Card(*panel, 0)->itemName->text, "PISTOL");
    // Cards with nothing to buy are maxed: a live button there would pay into the first item.
    for (size_t i : {1u, 2u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Card(*panel, i)->itemName->text, i == 1 ? "NOTHING" : "NONE");
        EXPECT_EQ(ButtonLabel(*Card(*panel, i)), "MAXED");
        EXPECT_FALSE(Card(*panel, i)->GetButton()->interactable);
    }

    GunShopPanel* noTemplate = BuildPanel({Listed(guns)}, false);
    noTemplate->shopItemPrefab = nullptr;
    noTemplate->GetSceneObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(noTemplate->itemParent->ChildCount(), 0u);
    EXPECT_EQ(noTemplate->GetItemButton(0), nullptr);
}

} // namespace
} // namespace shoptest
