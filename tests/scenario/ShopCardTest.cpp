// The gun shop in the real island scene, played headless: the cards a player finds when the shop
// opens, built from the saved progress, and the close button, pressed through the pointer queue.
#include "tests/support/GameFixture.h"

#include "game/economy/CompoundContainer.h"
#include "game/shop/CompoundHolder.h"
#include "game/shop/GunShopPanel.h"
#include "game/shop/ShopItem.h"
#include "game/ui/GamePanel.h"
#include "game/ui/StackerPanel.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"
#include "tests/support/NeedsGL.h"
#include "tests/support/OffscreenGL.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using OrvoTemplate::UIManager;
using platform::Prefs;
using Kind = CompoundBase::CompoundType;

// What a holder shows: the icon's sprite name and the number.
struct HolderView {
    std::string icon;
    std::string count;
    bool operator==(const HolderView&) const = default;
};
void PrintTo(const HolderView& view, std::ostream* os) {
    *os << view.icon << " x" << view.count;
}

class ShopCardTest : public testing_support::GameFixture {
protected:
    // The tutorial flag keeps the saved progress: an unfinished tutorial wipes the store at start.
    void StartWithSaved(std::initializer_list<std::pair<const char*, int>> ints,
                        std::initializer_list<std::pair<const char*, const char*>> strings = {}) {
        Prefs::SetInt("tutorial", 1);
        for (const auto& [key, value] : ints)
            Prefs::SetInt(key, value);
        for (const auto& [key, value] : strings)
            Prefs::SetString(key, value);
        ASSERT_TRUE(StartIsland());
        ASSERT_TRUE(UIManager::instance && UIManager::instance->gamePanel);
        ASSERT_TRUE(UIManager::instance->gamePanel->gunShopPanel) << "the HUD carries the shop";
    }
    GunShopPanel& Shop() const { return *UIManager::instance->gamePanel->gunShopPanel; }
    // What the gun building does when the player stands at it.
    void OpenShop() {
        Shop().ActiveSmooth(true, 0.5f);
        RunFrames(40);
    }
    ShopItem& Card(size_t index) const {
        return *Shop().itemParent->GetChild(index)->GetSceneObject().GetComponent<ShopItem>();
    }
    static std::vector<HolderView> Holders(const ShopItem& card) {
        std::vector<HolderView> views;
        for (size_t c = 0; c < card.compoundsParent->ChildCount(); ++c) {
            const platform::SceneObject& holder = card.compoundsParent->GetChild(c)->GetSceneObject();
            const auto* icon =
                holder.GetTransform().GetChild(0)->GetSceneObject().GetComponent<platform::Image>();
            views.push_back({icon->sprite ? icon->sprite->name : "none",
                             holder.GetComponent<CompoundHolder>()->counter->text});
        }
        return views;
    }
    // The gun levels' data as the game loaded it.
    const ItemScriptable::ItemInfo& GunLevel(size_t level) const {
        return Shop().items[0].item->upgrades.at(level);
    }
    // What a card shows for a level with `owed` still owed per cost entry (all of it when empty):
    // the entries still owed, in order.
    static std::vector<HolderView> Owed(const ItemScriptable::ItemInfo& level, std::vector<int> owed = {}) {
        std::vector<HolderView> views;
        for (size_t e = 0; e < level.upgradeCompounds.size(); ++e) {
            const int amount = e < owed.size() ? owed[e] : level.upgradeCompounds[e].amount;
            if (amount > 0)
                views.push_back({std::string(CompoundBase::NameOf(level.upgradeCompounds[e].compoundType)),
                                 std::to_string(amount)});
        }
        return views;
    }
    static int Total(const ItemScriptable::ItemInfo& level) {
        int total = 0;
        for (const CompoundBase::CompundInfo& cost : level.upgradeCompounds)
            total += cost.amount;
        return total;
    }
    static std::string Label(const ShopItem& card) {
        return card.button->GetSceneObject().GetComponentInChildren<platform::Text>(true)->text;
    }
    // A finger down and up on the middle of a UI element.
    void Tap(const platform::Transform& target) {
        const platform::Rect area =
            target.GetSceneObject().GetComponent<platform::RectTransform>()->WorldRect();
        const platform::Canvas* canvas = UIManager::instance->GetComponent<platform::Canvas>();
        const platform::Vector2 screen = canvas->CanvasToScreen(area.Center());
        platform::UISystem::Get().QueuePointerDown(0, screen);
        platform::UISystem::Get().QueuePointerUp(0, screen);
        RunFrames(1);
    }
};

TEST_F(ShopCardTest, AFirstVisitShowsTheFirstGunWithItsFullCosts) {
    StartWithSaved({});
    EXPECT_FALSE(Shop().GetSceneObject().ActiveSelf()) << "the shop waits for the gun building";
    OpenShop();
    EXPECT_FLOAT_EQ(Shop().group()->alpha, 1);
    ASSERT_EQ(Shop().itemParent->ChildCount(), 1u);

    const ShopItem& card = Card(0);
    EXPECT_EQ(card.itemName->text, "PISTOL");
    ASSERT_TRUE(card.itemIcon->sprite);
    EXPECT_EQ(card.itemIcon->sprite->name, "pistol");
    EXPECT_EQ(Holders(card), Owed(GunLevel(0)));
    EXPECT_FALSE(Holders(card).empty());
    EXPECT_FLOAT_EQ(card.progressBar->Value(), 0);
    EXPECT_TRUE(card.progressBar->GetSceneObject().ActiveInHierarchy());
    EXPECT_EQ(Label(card), "BUY");
    EXPECT_TRUE(card.GetButton()->IsInteractable());
    EXPECT_EQ(Shop().GetItemButton(0), card.GetButton()) << "what the tutorial points at";
}

TEST_F(ShopCardTest, APartlyPaidLevelShowsOnlyWhatIsStillOwed) {
    // One unit of the first cost entry still owed, everything after it paid.
    StartWithSaved({{"guns_upgrade", 1}}, {{"guns_remains", "1|0|0"}});
    const ItemScriptable::ItemInfo& level = GunLevel(1);
    ASSERT_GE(level.upgradeCompounds.size(), 2u) << "the second level asks for more than one kind";
    OpenShop();
    const ShopItem& card = Card(0);
    EXPECT_EQ(card.itemName->text, "SECOND PISTOL");
    EXPECT_EQ(Holders(card), Owed(level, {1, 0, 0})) << "the paid entries are gone from the card";
    EXPECT_EQ(Holders(card).size(), 1u);
    EXPECT_FLOAT_EQ(card.progressBar->Value(),
                    static_cast<float>(Total(level) - 1) / static_cast<float>(Total(level)));
}

TEST_F(ShopCardTest, AMaxedItemIsBuiltAsMaxedAndItsButtonDoesNothing) {
    // Every level of the shipped guns item bought.
    std::ifstream file(std::string(ISLEHOLD_SOURCE_DIR) + "/content/data/shop.json");
    const nlohmann::json levels = nlohmann::json::parse(file)["items"][0]["upgrades"];
    ASSERT_FALSE(levels.empty());
    const int all = static_cast<int>(levels.size());
    StartWithSaved({{"guns_upgrade", all}}, {{"guns_remains", "0|0"}});
    OpenShop();
    const ShopItem& card = Card(0);
    EXPECT_EQ(card.itemName->text, "ALL GUNS");
    ASSERT_TRUE(card.itemIcon->sprite);
    EXPECT_EQ(card.itemIcon->sprite->name, levels.back()["upgradeIcon"]) << "the last level's gun";
    EXPECT_EQ(Label(card), "MAXED");
    EXPECT_TRUE(Holders(card).empty());
    EXPECT_FLOAT_EQ(card.progressBar->Value(), 1);
    EXPECT_FALSE(card.GetButton()->IsInteractable());

    Tap(*card.button);
    RunFrames(30);
    EXPECT_EQ(Prefs::GetInt("guns_upgrade"), all);
    EXPECT_EQ(Prefs::GetString("guns_remains"), "0|0");
    EXPECT_EQ(Label(card), "MAXED");
}

TEST_F(ShopCardTest, ADamagedSaveStillOpensTheShopOwesInFullWhatItCannotReadAndIsReported) {
    {
        platform::LogCapture log;
        StartWithSaved({{"guns_upgrade", -3}}, {{"guns_remains", "x"}});
        OpenShop();
        const ShopItem& card = Card(0);
        EXPECT_EQ(card.itemName->text, "PISTOL") << "the first level";
        EXPECT_EQ(Holders(card), Owed(GunLevel(0))) << "the unreadable part does not come free";
        EXPECT_FLOAT_EQ(card.progressBar->Value(), 0);
        EXPECT_TRUE(card.GetButton()->IsInteractable());
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "\"guns_upgrade\" is -3"));
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "part 1 is not a whole number"));
        EXPECT_EQ(Prefs::GetInt("guns_upgrade"), -3) << "opening the shop writes nothing";
        EXPECT_EQ(Prefs::GetString("guns_remains"), "x");
    }
    // A level of several entries with a save too short for them: the missing parts are owed in full.
    NewEngine();
    platform::LogCapture log;
    StartWithSaved({{"guns_upgrade", 1}}, {{"guns_remains", "1"}});
    const ItemScriptable::ItemInfo& level = GunLevel(1);
    ASSERT_GE(level.upgradeCompounds.size(), 2u);
    OpenShop();
    EXPECT_EQ(Holders(Card(0)), Owed(level, {1})) << "the missing part does not come free";
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "no part for entry 2"));
    EXPECT_EQ(Prefs::GetString("guns_remains"), "1");
}

TEST_F(ShopCardTest, PressingBuyPaysTheMoneyIntoTheCardAndSavesWhatIsStillOwed) {
    // One coin, at the level that asks for money first and then for wood.
    StartWithSaved({{"money", 1}, {"guns_upgrade", 1}});
    const ItemScriptable::ItemInfo& level = GunLevel(1);
    ASSERT_EQ(level.upgradeCompounds.size(), 2u);
    ASSERT_EQ(level.upgradeCompounds[0].compoundType, Kind::money);
    const int price = level.upgradeCompounds[0].amount;
    ASSERT_GE(price, 2) << "one coin pays only part of it";
    const int wood = level.upgradeCompounds[1].amount;
    const std::string owedText = std::to_string(price - 1) + "|" + std::to_string(wood);
    OpenShop();
    ShopItem& card = Card(0);
    const platform::Text* balance = UIManager::instance->gamePanel->moneyText();
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->text, "1");

    Tap(*card.button);
    RunFrames(40);
    EXPECT_EQ(balance->text, "0") << "the money counter counts down to what is left";
    EXPECT_EQ(Holders(card), Owed(level, {price - 1, wood}));
    EXPECT_FLOAT_EQ(card.progressBar->Value(), 1.0f / static_cast<float>(Total(level)));
    EXPECT_EQ(Prefs::GetInt("money", -1), 0);
    EXPECT_EQ(Prefs::GetString("guns_remains"), owedText);
    EXPECT_EQ(Prefs::GetInt("guns_upgrade", -1), 1);

    // With no money left a press changes nothing but still saves.
    Tap(*card.button);
    RunFrames(40);
    EXPECT_EQ(Holders(card), Owed(level, {price - 1, wood}));
    EXPECT_EQ(Prefs::GetString("guns_remains"), owedText);

    // The next run finds the card as it was left.
    RestartIsland();
    OpenShop();
    EXPECT_EQ(Holders(Card(0)), Owed(GunLevel(1), {price - 1, wood}));
    EXPECT_FLOAT_EQ(Card(0).progressBar->Value(), 1.0f / static_cast<float>(Total(GunLevel(1))));
}

TEST_F(ShopCardTest, TheCloseButtonFadesTheShopAwayAndTheBackdropDoesNot) {
    StartWithSaved({});
    OpenShop();
    // A tap on the dimmed backdrop beside the window is taken by the shop and does nothing.
    const platform::Canvas* canvas = UIManager::instance->GetComponent<platform::Canvas>();
    platform::UISystem::Get().QueuePointerDown(0, canvas->CanvasToScreen({20, 20}));
    platform::UISystem::Get().QueuePointerUp(0, canvas->CanvasToScreen({20, 20}));
    RunFrames(40);
    EXPECT_TRUE(Shop().GetSceneObject().ActiveSelf());
    EXPECT_FLOAT_EQ(Shop().group()->alpha, 1);

    const platform::Transform* close = Shop().GetTransform().Find("Window/CloseButton");
    ASSERT_TRUE(close);
    Tap(*close);
    RunFrames(14); // a quarter of a second
    EXPECT_TRUE(Shop().GetSceneObject().ActiveSelf());
    EXPECT_LT(Shop().group()->alpha, 0.9f);
    RunFrames(20);
    EXPECT_FALSE(Shop().GetSceneObject().ActiveSelf());

    OpenShop();
    EXPECT_EQ(Shop().itemParent->ChildCount(), 1u) << "opening again keeps the same cards";
}

TEST_F(ShopCardTest, TheHolderTemplateAlsoServesTheCarriedCounter) {
    StartWithSaved({});
    StackerPanel& counter = *UIManager::instance->gamePanel->stackerPanel;
    ASSERT_EQ(counter.GetTransform().ChildCount(), 2u);
    platform::SceneObject& wood = counter.GetTransform().GetChild(0)->GetSceneObject();
    EXPECT_FALSE(wood.ActiveSelf()) << "hidden while no wood is carried";

    counter.Add(Kind::wood);
    RunFrames(31);
    EXPECT_TRUE(wood.ActiveSelf());
    EXPECT_NEAR(wood.GetTransform().LocalScale().x, 1, 1e-3f);
    EXPECT_EQ(wood.GetComponent<CompoundHolder>()->counter->text, "1");
    EXPECT_TRUE(wood.GetComponent<platform::Image>()->Enabled()) << "the counter shows the background";
    const auto* icon = wood.GetTransform().GetChild(0)->GetSceneObject().GetComponent<platform::Image>();
    ASSERT_TRUE(icon->sprite);
    EXPECT_EQ(icon->sprite->name, "wood");

    // A second piece pulses the holder and it comes to rest at its size.
    counter.Add(Kind::wood);
    float largest = 0;
    for (int i = 0; i < 31; ++i) {
        RunFrames(1);
        largest = std::max(largest, wood.GetTransform().LocalScale().x);
    }
    EXPECT_GT(largest, 1.05f);
    EXPECT_NEAR(wood.GetTransform().LocalScale().x, 1, 1e-3f);
    EXPECT_EQ(wood.GetComponent<CompoundHolder>()->counter->text, "2");

    counter.Remove(Kind::wood);
    counter.Remove(Kind::wood);
    EXPECT_EQ(wood.GetComponent<CompoundHolder>()->counter->text, "0");
    RunFrames(24); // InBack first swells a little, then falls away
    EXPECT_TRUE(wood.ActiveSelf()) << "shrinking away";
    EXPECT_LT(wood.GetTransform().LocalScale().x, 0.9f);
    RunFrames(7);
    EXPECT_FALSE(wood.ActiveSelf());
}

// The open shop drawn for real, offscreen: what the player sees on the card's icon.
class ShopDrawnTest : public ShopCardTest {
protected:
    static constexpr int WIDTH = 540, HEIGHT = 960;

    void SetUp() override {
        ShopCardTest::SetUp();
        std::string error;
        if (!gl.Open(*engine, WIDTH, HEIGHT, error)) END_TEST_WITHOUT_GL(error);
    }
    void TearDown() override {
        gl.Close();
        ShopCardTest::TearDown();
    }

    // The card's icon as drawn: true where a pixel is the guns' dark metal.
    std::vector<bool> IconMask() {
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        std::string error;
        EXPECT_TRUE(gl.render->Capture(pixels, w, h, &error)) << error;
        const platform::Canvas* canvas = UIManager::instance->GetComponent<platform::Canvas>();
        const float scale = canvas->ScaleFactor();
        const platform::Rect rect = Card(0).itemIcon->GetComponent<platform::RectTransform>()->WorldRect();
        std::vector<bool> mask;
        for (int y = static_cast<int>(rect.y * scale); y < static_cast<int>((rect.y + rect.height) * scale);
             ++y)
            for (int x = static_cast<int>(rect.x * scale);
                 x < static_cast<int>((rect.x + rect.width) * scale); ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h) {
                    ADD_FAILURE() << "the icon is off the screen at " << x << ", " << y;
                    return mask;
                }
                const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
                mask.push_back(p[0] < 90 && p[1] < 95 && p[2] < 105 && p[2] >= p[0]);
            }
        return mask;
    }

    testing_support::OffscreenGL gl;
};

TEST_F(ShopDrawnTest, EachGunLevelShowsItsOwnGunOnTheCard) {
    // Levels 0, 2 and 4 are the first pistol, mac and scorpion.
    std::array<std::vector<bool>, 3> guns;
    for (int gun = 0; gun < 3; ++gun) {
        SCOPED_TRACE(gun);
        Prefs::DeleteAll();
        if (gun == 0) {
            StartWithSaved({{"guns_upgrade", 0}});
        } else {
            Prefs::SetInt("tutorial", 1);
            Prefs::SetInt("guns_upgrade", gun * 2);
            RestartIsland();
        }
        OpenShop();
        guns[gun] = IconMask();
        const auto metal = std::count(guns[gun].begin(), guns[gun].end(), true);
        EXPECT_GT(metal, static_cast<long>(guns[gun].size() / 8)) << "a gun is drawn on the card";
    }
    // One drawing for every level (the gear they all showed once) would leave the player guessing:
    // each pair of guns differs well beyond the soft edges.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            ASSERT_EQ(guns[a].size(), guns[b].size());
            long differ = 0;
            for (size_t i = 0; i < guns[a].size(); ++i)
                differ += guns[a][i] != guns[b][i];
            EXPECT_GT(differ, static_cast<long>(guns[a].size() / 25)) << "guns " << a << " and " << b;
        }
}

} // namespace
