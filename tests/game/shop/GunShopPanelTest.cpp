// The shop's saved progress per item and the cards it builds from it.
#include "tests/game/shop/ShopFixture.h"

#include "game/economy/Stacker.h"
#include "game/flow/DataManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/shop/GunShopPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "platform/core/Ref.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UISystem.h"

#include <optional>

namespace shoptest {
namespace {

using platform::Prefs;

// The id is also the prefix of the save keys, "guns_upgrade" and "guns_remains" for "guns", so two
// items with one id would share their progress. An empty level list makes an item with nothing to
// buy.
std::shared_ptr<ItemScriptable> Item(const char* id, ShopItemType type,
                                     std::vector<ItemScriptable::ItemInfo> levels) {
    auto item = std::make_shared<ItemScriptable>();
    item->itemNameID = id;
    item->itemType = type;
    item->upgrades = std::move(levels);
    return item;
}

// The item may be null, which stands for a shop entry without data. The saved progress is not read
// here but by a later Load.
GunShopPanel::ItemInfo Listed(std::shared_ptr<ItemScriptable> item, const char* maxedName = "MAXED OUT") {
    GunShopPanel::ItemInfo info;
    info.maxedName = maxedName;
    info.item = std::move(item);
    return info;
}

// Points the static Prefs at a store that belongs to this test alone, so no saved value carries
// over from one test to the next.
class GunShopPanelTest : public ShopFixture {
protected:
    void SetUp() override {
        ShopFixture::SetUp();
        Prefs::Use(store.get());
    }
    void TearDown() override {
        // Prefs is static and would otherwise keep a pointer to a store that is destroyed with the
        // fixture.
        Prefs::Use(nullptr);
        ShopFixture::TearDown();
    }

    // The levels cost 13 and 26 units in all and have two and three entries, so moving up must
    // also resize the owed list. The entry order is the order of the saved parts: "6|0" on the
    // first level is 6 money and no wood.
    std::shared_ptr<ItemScriptable> guns =
        Item("guns", ShopItemType::Upgrade,
             {Level("PISTOL", {{Kind::money, 10}, {Kind::wood, 3}}),
              Level("MAC", {{Kind::money, 20}, {Kind::iron, 4}, {Kind::wood, 2}})});
    std::unique_ptr<platform::PrefStore> store = platform::PrefStore::OpenInMemory();
};

// Each case writes only the keys it names, loads a fresh entry and compares level, owed amounts
// and log. A missing key and a stored zero are different inputs, hence the optional level and the
// null text.
TEST_F(GunShopPanelTest, LoadReadsTheSavedLevelAndOwedAmounts) {
    // Declared ahead of the table because one case keeps a pointer into this string.
    const std::string hugeRemains = "\x1b[2J" + std::string(8 << 20, 'x');
    struct Case {
        const char* name;
        std::optional<int> savedUpgrade;
        const char* savedRemains; // nullptr: no key
        int level;
        std::vector<int> owed;
        bool maxed;
        const char* warning = nullptr; // what a damaged save is reported as
    };
    // Parts are matched by position with the costs of the saved level. Against {10, 3}, "6|0"
    // leaves {6, 0}, while "99|1" and "-4|1" both leave {10, 1}: a part outside 0 to the price
    // counts as the full price, and the other parts still stand. From level 2 on nothing is owed
    // whatever the text says, and the level itself is kept, so 9 stays 9, whereas -2 becomes 0.
    const Case cases[] = {
        {"nothing saved: the first level, nothing paid", {}, nullptr, 0, {10, 3}, false},
        {"partly paid", 0, "6|0", 0, {6, 0}, false},
        {"an empty text means nothing paid", 1, "", 1, {20, 4, 2}, false},
        {"extra parts are ignored", 0, "6|0|99|7", 0, {6, 0}, false},
        {"maxed at load owes nothing", 2, "0|0|0", 2, {}, true},
        {"beyond the last level is maxed too", 9, "5", 9, {}, true},
        {"a part that is no number is owed in full",
         0,
         "x|2",
         0,
         {10, 2},
         false,
         "part 1 is not a whole number"},
        {"trailing junk is no number either", 0, "6|2b", 0, {6, 3}, false, "part 2 is not a whole number"},
        {"an empty part is no number", 0, "6|", 0, {6, 3}, false, "part 2"},
        {"a missing part is owed in full", 0, "6", 0, {6, 3}, false, "no part for entry 2"},
        {"a negative part is owed in full", 0, "-4|1", 0, {10, 1}, false, "part 1 lies outside 0..10"},
        {"no part owes more than the price", 0, "99|1", 0, {10, 1}, false, "reads as 10"},
        {"below the first level starts from it", -2, "4|1", 0, {4, 1}, false, "\"guns_upgrade\" is -2"},
        {"an 8 MB text with a terminal escape is quoted short",
         0,
         hugeRemains.c_str(),
         0,
         {10, 3},
         false,
         "\\x1b[2Jxxx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store lives for the whole test, so without this a case would see the keys of the one
        // before it.
        Prefs::DeleteAll();
        if (c.savedUpgrade) Prefs::SetInt("guns_upgrade", *c.savedUpgrade);
        if (c.savedRemains) Prefs::SetString("guns_remains", c.savedRemains);
        GunShopPanel::ItemInfo info = Listed(guns);
        // Opened just before Load, so the checks below concern what loading reports and not the
        // writes above.
        platform::LogCapture log;
        info.Load();
        EXPECT_EQ(info.currentUpgrade, c.level);
        // Comparing whole vectors also checks the length, so extra saved parts must not lengthen
        // the list.
        EXPECT_EQ(info.remainUpgrades, c.owed);
        EXPECT_EQ(info.isMaxed(), c.maxed);
        EXPECT_EQ(info.GetCurrentItem() == nullptr, c.maxed);
        for (const auto& entry : log.Entries())
            EXPECT_LT(entry.message.size(), 400u) << "a saved value is quoted, never copied whole";
        // A case without an expected text must log no warning at all, which keeps ordinary saves
        // free of reports.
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

// Each key is stored as the other's type. Both fall back on their own, to the first level and to
// its full price, and each gets its own warning.
TEST_F(GunShopPanelTest, KeysHoldingTheWrongKindReadAsNothingSavedAndAreReported) {
    Prefs::SetString("guns_upgrade", "two");
    Prefs::SetInt("guns_remains", 5);
    GunShopPanel::ItemInfo info = Listed(guns);
    platform::LogCapture log;
    info.Load();
    EXPECT_EQ(info.currentUpgrade, 0);
    EXPECT_EQ(info.remainUpgrades, (std::vector<int>{10, 3}));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "'guns_upgrade' holds a string"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "'guns_remains' holds an int"));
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

    // Both entries are settled, so 13 of 13 is paid and the level is ready to be left.
    info.remainUpgrades = {0, 0};
    EXPECT_FLOAT_EQ(info.GetCompletedPercent(), 1);
    info.Upgrade();
    EXPECT_EQ(info.currentUpgrade, 1);
    EXPECT_EQ(info.GetCurrentItem()->upgradeName, "MAC");
    EXPECT_EQ(info.remainUpgrades, (std::vector<int>{20, 4, 2})) << "the next level starts with full costs";
    info.Save();
    EXPECT_EQ(Prefs::GetString("guns_remains"), "20|4|2");

    // Two levels exist, so this second step reaches index 2, where there is no next price list to
    // take over. The zeros therefore stay in memory and are saved, though loading that same save
    // gives an empty list, as the load cases show.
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
    // The panel's fields are filled inside the batch, so it starts with its items and card
    // template in place. With startShown false it is switched off before the batch ends and has
    // built no cards yet.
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
    // Relies on card i being child i of the item parent, and the index must be below the child
    // count.
    ShopItem* Card(const GunShopPanel& panel, size_t index) const {
        return panel.itemParent->GetChild(index)->GetSceneObject().GetComponent<ShopItem>();
    }
};

TEST_F(ShopPanelCards, OneCardPerItemShowsItsSavedProgress) {
    // The second level costs 20 money, 4 iron and 2 wood. Owing 5, 0 and 2 means 15 + 4 + 0 = 19
    // of 26 is paid, and the settled iron gets no holder on the card.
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
    // A card's id is its place in the item list, the same index that BuyItem and GetItemButton
    // take.
    EXPECT_EQ(ammoCard->itemID, 1);
    // A consumable shows no progress bar, unlike the two upgrade items beside it.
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
    // Neighbouring cards differ by exactly the panel's spacing, so the layout is checked without
    // fixing its numbers here.
    EXPECT_EQ(second->AnchoredPosition() - first->AnchoredPosition(), panel->cardSpacing);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(panel->GetItemButton(i), Card(*panel, static_cast<size_t>(i))->GetButton());
    // With three cards, 3 and -1 are the nearest indexes outside the list, and both give null.
    EXPECT_EQ(panel->GetItemButton(3), nullptr);
    EXPECT_EQ(panel->GetItemButton(-1), nullptr);
}

TEST_F(ShopPanelCards, ADamagedSavedLevelBuildsTheFirstLevelsCardAndSaysSo) {
    Prefs::SetInt("guns_upgrade", -1);
    // The capture opens before the panel is built, because the save is read while the cards are
    // being made.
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
    // Several frames pass to show that a hidden panel does not build its cards late, and that
    // asking for a button meanwhile gives null.
    Frames(3);
    EXPECT_EQ(panel->itemParent->ChildCount(), 0u);
    EXPECT_EQ(panel->GetItemButton(0), nullptr);

    panel->ActiveSmooth(true, 0.5f);
    Frames(1);
    ASSERT_EQ(panel->itemParent->ChildCount(), 1u);
    EXPECT_EQ(Card(*panel, 0)->itemName->text, "PISTOL");

    // Lets the half-second fade-in finish, so closing starts from a fully shown panel.
    Seconds(0.6f);
    panel->ClosePanel();
    // The panel is still active after 0.25 seconds and gone after 0.55, which places the end of
    // the fade-out between the two.
    Seconds(0.25f);
    EXPECT_TRUE(panel->GetSceneObject().ActiveSelf()) << "still fading out";
    Seconds(0.3f);
    EXPECT_FALSE(panel->GetSceneObject().ActiveSelf());
    // Showing the panel again plays the same path as the first time, so a second build would
    // appear as two children.
    panel->ActiveSmooth(true, 0.5f);
    Frames(1);
    EXPECT_EQ(panel->itemParent->ChildCount(), 1u) << "built once only";
}

TEST_F(ShopPanelCards, AnItemWithoutDataOrAMissingTemplateLeavesTheRestStanding) {
    auto empty = Item("empty", ShopItemType::Upgrade, {});
    // Covers both ways of having nothing to buy: no item at all and an item without levels. Each
    // still gets a card, since skipping one would shift the index of every later card.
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

    // BuildPanel sets the template itself, so the panel is built hidden, stripped of it and only
    // then shown. Its first build of cards then runs without a template.
    GunShopPanel* noTemplate = BuildPanel({Listed(guns)}, false);
    noTemplate->shopItemPrefab = nullptr;
    noTemplate->GetSceneObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(noTemplate->itemParent->ChildCount(), 0u);
    EXPECT_EQ(noTemplate->GetItemButton(0), nullptr);
}

// The shop among what it pays through: the saved money and its panel, the level's player and the
// column on the player's back (child 0 of the stack at the bottom).
class ShopPurchase : public ShopPanelCards {
protected:
    // The flags nest: player counts only with level, and stacker only with player, because Build
    // creates each inside the one before.
    struct World {
        bool level = true;   // a LevelManager
        bool player = true;  // its pc
        bool stacker = true; // the pc's stacker
    };

    // Uses a complete world; tests that leave something out call the other overload.
    GunShopPanel* Build(int money, std::vector<GunShopPanel::ItemInfo> items) {
        return Build(money, std::move(items), World{true, true, true});
    }
    // Builds the managers (once) with `money` on a fresh save, the level and player as `world` says
    // and the shop over `items`, replacing what an earlier call built, and runs the start frame.
    GunShopPanel* Build(int money, std::vector<GunShopPanel::ItemInfo> items, World world) {
        // An entry may have been destroyed already, so each is checked first. Destroying at once
        // removes the old level manager and panel before this call creates new ones.
        for (platform::Ref<platform::SceneObject>& built : replaced)
            if (built) platform::DestroyImmediate(built.Get());
        replaced.clear();
        // The pieces hang under the old player's stack and go with it, so only the references are
        // left to drop.
        pieces.clear();
        Prefs::DeleteAll();           // a fresh save per build
        Prefs::SetInt("tutorial", 1); // or the data manager wipes the store
        Prefs::SetInt("money", money);
        engine.GetScene().BeginBatch();
        // The managers are not listed in replaced, so they outlive later calls within the same
        // test.
        if (!OrvoTemplate::GameManager::instance) {
            platform::SceneObject* managers = platform::SceneObject::Create("Managers");
            managers->AddComponent<OrvoTemplate::DataManager>();
            managers->AddComponent<OrvoTemplate::GameManager>();
            auto* ui = UiObject("UIManager", canvas)->AddComponent<OrvoTemplate::UIManager>();
            ui->gamePanel = UiObject("GamePanel", canvas)->AddComponent<GamePanel>();
        }
        if (world.level) {
            platform::SceneObject* levelObject = platform::SceneObject::Create("LevelManager");
            replaced.emplace_back(levelObject);
            auto* level = levelObject->AddComponent<OrvoTemplate::LevelManager>();
            if (world.player) {
                platform::SceneObject* body = platform::SceneObject::Create("Player");
                replaced.emplace_back(body);
                player = body->AddComponent<PlayerController>();
                player->weaponOrder = {"pistol", "mac"}; // this shop's own guns
                level->pc = player;
                if (world.stacker) {
                    column = body->AddComponent<Stacker>();
                    column->stackParent =
                        &platform::SceneObject::Create("Stack", &body->GetTransform())->GetTransform();
                    // The stack is a child of the player and is destroyed with it, but this object
                    // stands alone and needs its own entry in replaced.
                    platform::SceneObject* flight = platform::SceneObject::Create("StackFlight");
                    replaced.emplace_back(flight);
                    column->globalParent = &flight->GetTransform();
                    player->stacker = column;
                }
            }
        }
        engine.GetScene().EndBatch();
        // The panel comes after the level's batch has ended, so the player and column are in place
        // when the shop starts.
        GunShopPanel* panel = BuildPanel(std::move(items), true);
        replaced.emplace_back(&panel->GetSceneObject());
        Frames(1);
        // The managers start only in the first build, so a later one would keep the balance of the
        // previous case without this line.
        OrvoTemplate::GameManager::instance->money = money;
        return panel;
    }

    // Puts pieces of these kinds on the column, bottom first; false when the column does not count them.
    bool Carry(const std::vector<Kind>& kinds) {
        // Anything that is not wood is tallied as iron, so only those two kinds may be passed. For
        // wood, iron, wood, iron, iron the column must report 2 and 3.
        int wood = 0, iron = 0;
        for (Kind kind : kinds) {
            // Created straight under the stack in list order, so the first kind becomes child 0,
            // the bottom piece.
            platform::SceneObject* piece =
                platform::SceneObject::Create(CompoundBase::NameOf(kind).data(), column->stackParent.Get());
            piece->AddComponent<CompoundBase>()->compoundType = kind;
            pieces.emplace_back(piece);
            (kind == Kind::wood ? wood : iron) += 1;
        }
        // With no kinds, zero equals zero whether or not the column works, so that case needs the
        // probe as well.
        return column->GetCount(Kind::wood) == wood && column->GetCount(Kind::iron) == iron &&
               (!kinds.empty() || CarriesAnything());
    }
    // An empty column proves nothing: a test column of one piece tells whether pieces are counted.
    bool CarriesAnything() {
        platform::SceneObject* piece = platform::SceneObject::Create("wood", column->stackParent.Get());
        piece->AddComponent<CompoundBase>()->compoundType = Kind::wood;
        const bool counted = column->GetCount(Kind::wood) == 1;
        // Destroyed at once, so the column is empty again before a test pays from it.
        platform::DestroyImmediate(piece);
        return counted;
    }

    // The balance in memory; tests compare the saved "money" key separately, since the two could
    // drift apart.
    int Money() const { return OrvoTemplate::GameManager::instance->money; }

    // Set only when the world includes them, so a test that leaves the player or column out must
    // not use these.
    platform::Ref<PlayerController> player;
    platform::Ref<Stacker> column;
    // In the order they were put on, bottom first. A reference turns false once its piece is
    // destroyed, which the payment test uses.
    std::vector<platform::Ref<platform::SceneObject>> pieces;
    std::vector<platform::Ref<platform::SceneObject>> replaced; // what the next Build takes away
};

// The first level costs 10 money and 3 wood. Holding 4 and 5, the first press pays all 4 money and
// 3 wood, leaving 6 money owed and two pieces on the back.
TEST_F(ShopPurchase, APartPaymentOwesTheRestAndASecondPressSettlesTheLevelAndArmsThePlayer) {
    GunShopPanel* panel = Build(4, {Listed(guns)});
    ASSERT_TRUE(Carry({Kind::wood, Kind::wood, Kind::wood, Kind::wood, Kind::wood}));
    ShopItem* card = Card(*panel, 0);

    panel->BuyItem(0);
    EXPECT_EQ(panel->items[0].remainUpgrades, (std::vector<int>{6, 0}));
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(Prefs::GetInt("money", -1), 0);
    EXPECT_EQ(column->GetCount(Kind::wood), 2) << "two wood stay on the back";
    EXPECT_EQ(column->stackParent->ChildCount(), 2u) << "the paid pieces leave the column at once";
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(pieces[i]) << "the lowest pieces are paid, and destroyed at the end of the frame";
        EXPECT_EQ(pieces[i]->GetTransform().Parent(), nullptr);
    }
    // The column is saved as one number per piece from the bottom up; the two left here are wood,
    // written as 0.
    EXPECT_EQ(Prefs::GetString("stacker_items"), "0,0");
    EXPECT_EQ(Prefs::GetString("guns_remains"), "6|0");
    EXPECT_EQ(Prefs::GetInt("guns_upgrade", -1), 0);
    Seconds(0.6f);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(pieces[i]);
    EXPECT_TRUE(pieces[3] && pieces[4]);
    // The wood is settled, so its holder has left the card and only the money is listed.
    EXPECT_EQ(HoldersOf(*card), (std::vector<Shown>{{Kind::money, "6", moneyIcon}}));
    EXPECT_NEAR(card->progressBar->Value(), 7.0f / 13.0f, 1e-4f) << "7 of 13 paid";
    EXPECT_TRUE(player->leftWeapon.empty()) << "nothing is earned before the level is paid";

    // Exactly the amount still owed, so the second press settles the level and leaves no money
    // over.
    OrvoTemplate::GameManager::instance->AddMoney(6);
    platform::LogCapture log;
    // The two wood left would cover the next level's wood, so a press that ran on into that level
    // would show up in the column count and in the saved "20|4|2".
    panel->BuyItem(0);
    EXPECT_EQ(panel->items[0].currentUpgrade, 1);
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(column->GetCount(Kind::wood), 2) << "the next level is not paid in the same press";
    EXPECT_EQ(Prefs::GetInt("guns_upgrade"), 1);
    EXPECT_EQ(Prefs::GetString("guns_remains"), "20|4|2");
    Seconds(0.6f);
    EXPECT_EQ(card->itemName->text, "MAC");
    EXPECT_EQ(HoldersOf(*card),
              (std::vector<Shown>{
                  {Kind::money, "20", moneyIcon}, {Kind::iron, "4", ironIcon}, {Kind::wood, "2", woodIcon}}));
    // The bar measures the current level alone, so it drops back from full to 0 when the next
    // level begins.
    EXPECT_FLOAT_EQ(card->progressBar->Value(), 0);
    {
        EXPECT_EQ(player->leftWeapon, "pistol");
        EXPECT_EQ(Prefs::GetString("left_gun"), "pistol");
        EXPECT_TRUE(player->rightWeapon.empty());
        // Each log line with the marker adds one, so arming the player twice for one level would
        // fail here.
        int upgrades = 0;
        for (const platform::LogEntry& entry : log.Entries())
            upgrades += entry.message.find("Selected: ") != std::string::npos;
        EXPECT_EQ(upgrades, 1) << "one weapon per settled level";
        EXPECT_TRUE(log.Contains(platform::LogLevel::Info, "Selected: pistol idx: 0 upgCount: 1"));
    }
}

TEST_F(ShopPurchase, EachEntryIsPaidInOrderAsFarAsTheHoldingsGo) {
    struct Case {
        const char* name;
        std::vector<CompoundBase::CompundInfo> costs;
        int money;
        std::vector<Kind> carried;
        std::vector<int> owed;
        int moneyLeft;
        const char* columnLeft;
        std::vector<std::pair<Kind, const char*>> shown;
    };
    // In the first case 3 wood stays owed, 5 of the 10 money is spent and the single iron lowers 2
    // to 1. In the second the two lowest iron pieces go, leaving wood, wood, iron, saved as
    // "0,0,1", while 2 money lowers 5 to 3.
    const Case cases[] = {
        {"an entry with nothing to pay it stays owed, the next ones are still paid",
         {{Kind::wood, 3}, {Kind::money, 5}, {Kind::iron, 2}},
         10,
         {Kind::iron},
         {3, 0, 1},
         5,
         "",
         {{Kind::wood, "3"}, {Kind::iron, "1"}}},
        {"pieces of the kind are taken from anywhere in the column",
         {{Kind::iron, 2}, {Kind::money, 5}},
         2,
         {Kind::wood, Kind::iron, Kind::wood, Kind::iron, Kind::iron},
         {0, 3},
         0,
         "0,0,1",
         {{Kind::money, "3"}}},
        {"nothing held changes nothing",
         {{Kind::money, 10}, {Kind::wood, 3}},
         0,
         {},
         {10, 3},
         0,
         "",
         {{Kind::money, "10"}, {Kind::wood, "3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keeps the id "guns", so the keys read below are the same for every case although each
        // has its own costs.
        auto item =
            Item("guns", ShopItemType::Upgrade, {Level("L", c.costs), Level("NEXT", {{Kind::money, 1}})});
        GunShopPanel* panel = Build(c.money, {Listed(item)});
        ASSERT_TRUE(Carry(c.carried));
        panel->BuyItem(0);
        Frames(1);
        EXPECT_EQ(panel->items[0].currentUpgrade, 0);
        EXPECT_EQ(panel->items[0].remainUpgrades, c.owed);
        EXPECT_EQ(Money(), c.moneyLeft);
        EXPECT_EQ(Prefs::GetString("stacker_items", "none"), c.columnLeft)
            << "saved even when nothing was taken";
        std::string remains;
        // Builds the expected save from the owed list, so {3, 0, 1} becomes "3|0|1", zeros
        // included.
        for (int owed : c.owed)
            remains += (remains.empty() ? "" : "|") + std::to_string(owed);
        EXPECT_EQ(Prefs::GetString("guns_remains"), remains);
        std::vector<Shown> shown;
        // The card lists only entries still owed, in cost order, each with the icon of its kind.
        for (const auto& [kind, count] : c.shown)
            shown.push_back({kind, count,
                             kind == Kind::money  ? moneyIcon
                             : kind == Kind::wood ? woodIcon
                                                  : ironIcon});
        EXPECT_EQ(HoldersOf(*Card(*panel, 0)), shown);
    }
}

// Without a column the wood cannot be paid, but the money entry does not depend on it: 25 less 10
// leaves 15, and "0|3" is saved.
TEST_F(ShopPurchase, WithoutAPlayerOrItsColumnTheMoneyStillPays) {
    const struct {
        const char* name;
        World world;
    } cases[] = {
        {"no level manager", {false, false, false}},
        {"a level without its player", {true, false, false}},
        {"a player without its column", {true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GunShopPanel* panel = Build(25, {Listed(guns)}, c.world);
        // Opened after the world is built, so an error counted below comes from buying or closing.
        platform::LogCapture log;
        panel->BuyItem(0);
        Frames(1);
        EXPECT_EQ(panel->items[0].remainUpgrades, (std::vector<int>{0, 3}));
        EXPECT_EQ(Money(), 15);
        EXPECT_EQ(Prefs::GetInt("money"), 15);
        EXPECT_EQ(Prefs::GetString("guns_remains"), "0|3");
        EXPECT_EQ(HoldersOf(*Card(*panel, 0)), (std::vector<Shown>{{Kind::wood, "3", woodIcon}}));
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);

        panel->ClosePanel(); // lets nobody walk, and says nothing
        Seconds(0.6f);
        EXPECT_FALSE(panel->GetSceneObject().ActiveSelf());
        EXPECT_EQ(log.Count(platform::LogLevel::Error), 0);
    }
}

TEST_F(ShopPurchase, TheLastLevelTurnsTheCardMaxedAndARestartBuildsItMaxed) {
    // Levels at 5 and 7 plus the boots at 1 use up exactly the 13 money given to Build.
    auto two = Item("guns", ShopItemType::Upgrade,
                    {Level("PISTOL", {{Kind::money, 5}}, NamedSprite("pistol")),
                     Level("SECOND PISTOL", {{Kind::money, 7}}, NamedSprite("second"))});
    auto boots = Item("boots", ShopItemType::Upgrade, {Level("BOOTS", {{Kind::money, 1}})});
    GunShopPanel* panel = Build(13, {Listed(two, "ALL GUNS"), Listed(boots, "FAST FEET")});
    ShopItem* card = Card(*panel, 0);

    // Bought first, while no weapon has been earned, so an empty left hand shows that this item
    // arms nobody.
    panel->BuyItem(1);
    EXPECT_TRUE(panel->items[1].isMaxed());
    { EXPECT_TRUE(player->leftWeapon.empty()) << "only the first item arms the player"; }

    // One press settles one level, so two are needed: 12 less 5 leaves 7, and less 7 leaves 0.
    panel->BuyItem(0);
    panel->BuyItem(0);
    EXPECT_EQ(Money(), 0);
    EXPECT_TRUE(panel->items[0].isMaxed());
    EXPECT_EQ(Prefs::GetInt("guns_upgrade"), 2);
    EXPECT_EQ(Prefs::GetString("guns_remains"), "0") << "the settled last level";
    {
        EXPECT_EQ(player->leftWeapon, "pistol");
        EXPECT_EQ(player->rightWeapon, "pistol") << "the second level arms the other hand";
    }
    Seconds(0.6f);
    EXPECT_EQ(card->itemName->text, "ALL GUNS");
    EXPECT_EQ(ButtonLabel(*card), "MAXED");
    EXPECT_FALSE(card->GetButton()->interactable);
    EXPECT_TRUE(HoldersOf(*card).empty());
    EXPECT_FLOAT_EQ(card->progressBar->Value(), 1);
    EXPECT_EQ(card->itemIcon->sprite->name, "second");

    // A press on the maxed card goes nowhere.
    OrvoTemplate::GameManager::instance->AddMoney(50);
    // The click is refused because the button is not interactable, and the 50 money added just
    // before proves that nothing was paid.
    EXPECT_FALSE(platform::UISystem::Get().ClickButton(*card->GetButton()));
    EXPECT_EQ(Money(), 50);

    // The next run builds the card maxed straight away.
    GunShopPanel* again = BuildPanel({Listed(two, "ALL GUNS")}, true);
    // The start frame loads what the purchases saved. The panel comes from BuildPanel because
    // Build would have wiped that save.
    Frames(1);
    const ShopItem* rebuilt = Card(*again, 0);
    EXPECT_EQ(rebuilt->itemName->text, "ALL GUNS");
    EXPECT_EQ(ButtonLabel(*rebuilt), "MAXED");
    EXPECT_FALSE(rebuilt->GetButton()->interactable);
    EXPECT_EQ(rebuilt->itemIcon->sprite->name, "second") << "the last level's icon";
}

TEST_F(ShopPurchase, ASettledConsumableLevelShowsTheNextOneAndAnUnknownItemIsRefused) {
    // Paying 3 of the 5 money settles the first level and leaves 2. The next level still owes its
    // full 4, so the rest was not drawn on in the same press.
    auto ammo = Item("ammo", ShopItemType::Consumable,
                     {Level("AMMO", {{Kind::money, 3}}), Level("MORE AMMO", {{Kind::money, 4}})});
    GunShopPanel* panel = Build(5, {Listed(guns), Listed(ammo)});
    panel->BuyItem(1);
    Frames(1);
    const ShopItem* card = Card(*panel, 1);
    EXPECT_EQ(card->itemName->text, "MORE AMMO");
    EXPECT_EQ(HoldersOf(*card), (std::vector<Shown>{{Kind::money, "4", moneyIcon}}));
    EXPECT_FALSE(card->progressBar->GetSceneObject().ActiveSelf());
    EXPECT_EQ(Prefs::GetString("ammo_remains"), "4");

    platform::LogCapture log;
    // With two items the valid indexes are 0 and 1, so these are the nearest on either side. Each
    // must be named in an error, and the balance stays at 2.
    for (int bad : {-1, 2}) {
        panel->BuyItem(bad);
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "no item " + std::to_string(bad)));
    }
    EXPECT_EQ(Money(), 2);
}

TEST_F(ShopPurchase, ClosingTheShopLetsThePlayerWalkAgain) {
    GunShopPanel* panel = Build(0, {Listed(guns)});
    player->SetMoveState(false);
    // The player is released at once: canMove is checked with no frame in between, while the panel
    // is still fading out.
    panel->ClosePanel();
    EXPECT_TRUE(player->canMove);
    Seconds(0.6f);
    EXPECT_FALSE(panel->GetSceneObject().ActiveSelf());
}

} // namespace
} // namespace shoptest
