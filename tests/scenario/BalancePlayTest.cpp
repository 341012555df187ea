// The island's balance played for real, headless, with a finger only: a new player's road to the first
// gun against the clock, and every wave of the table fought from the pad with the guns that the money of
// the waves before it buys. The guns, the costs, the wave sizes and the coins per kill are read from the
// game's own data, so the tests follow the data when it is retuned.
#include "tests/support/PlayedIsland.h"

#include "content/Balance.h"
#include "content/ShopData.h"
#include "game/economy/CompoundBase.h"
#include "game/economy/GunBuilding.h"
#include "game/economy/IronBuilding.h"
#include "game/economy/Stacker.h"
#include "game/economy/Tree.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHand.h"
#include "game/shop/GunShopPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using OrvoTemplate::LevelManager;
using OrvoTemplate::UIManager;
using platform::Prefs;
using platform::Vector2;
using platform::Vector3;
using Kind = CompoundBase::CompoundType;

constexpr float FIRST_GUN_LIMIT = 180; // game seconds from a fresh start to the first gun in hand
constexpr float WAVE_LIMIT = 120;      // game seconds a wave may last before the test gives up

class BalancePlayTest : public testing_support::PlayedIsland {
protected:
    GunShopPanel& Shop() const { return *UIManager::instance->gamePanel->gunShopPanel; }

    // Walks over loose pieces of a kind, nearest first, until `wanted` are on the back.
    bool CollectUntil(Kind kind, long wanted, float maxSeconds) {
        const float end = Now() + maxSeconds;
        const Vector2 press = FingerDown();
        while (Now() < end && OnBack(kind) + static_cast<long>(InFlight()) < wanted) {
            CompoundBase* piece = NearestLoose(kind);
            if (!piece) break;
            Steer(press, piece->GetTransform().Position());
        }
        LiftFinger();
        RunUntil([&] { return InFlight() == 0; }, 2);
        return OnBack(kind) >= wanted;
    }

    // Rests on the pad until the wave starts, then lets the guns work until it is cleared or the
    // character dies.
    struct Fight {
        bool started = false;
        bool cleared = false;
        float seconds = 0;
        float health = 0;
    };
    Fight FightTheWaveFromThePad() {
        Fight fight;
        fight.started = StartWaveFromThePad();
        if (!fight.started) return fight;
        const float start = Now();
        RunUntil([&] { return !Level().isWaveActive() || Pc().health <= 0; }, WAVE_LIMIT);
        fight.cleared = !Level().isWaveActive() && Pc().health > 0;
        fight.seconds = Now() - start;
        fight.health = Pc().health;
        return fight;
    }
};

// A new player does what the tutorial asks: chop the nearest tree until three wood are carried, carry
// them into the processing building, pick up the iron, walk into the gun building and press the first
// card's BUY. The first gun must be in hand within three minutes, and it must carry the player through
// the first wave.
TEST_F(BalancePlayTest, ANewPlayerFollowingTheTutorialHoldsThePistolWithinThreeMinutesAndClearsWaveOne) {
    ASSERT_TRUE(StartIsland()); // a fresh store: the tutorial runs
    ASSERT_TRUE(LevelManager::instance && LevelManager::instance->pc && LevelManager::instance->level);
    ASSERT_FALSE(Shop().items.empty());
    const ItemScriptable::ItemInfo* first = Shop().items[0].GetCurrentItem();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->upgradeCompounds.size(), 1u) << "the first gun costs one kind only";
    EXPECT_EQ(first->upgradeCompounds[0].compoundType, Kind::iron);
    const int price = first->upgradeCompounds[0].amount;
    EXPECT_EQ(price, 3) << "what the tutorial's path leaves the player with";
    EXPECT_EQ(OrvoTemplate::GameManager::instance->money, 0) << "a new player has no money";
    const float start = Now();

    // Chop until three wood are carried; pieces that hop past the back are walked over.
    for (int tree = 0; tree < 3 && OnBack(Kind::wood) < price; ++tree) {
        Tree* target = NearestStandingTree();
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(WalkInto(target->GetSceneObject(), 20)) << "the tree is within reach of the path";
        LiftFinger();
        ASSERT_TRUE(RunUntil([&] { return target->health <= 0 || OnBack(Kind::wood) >= price; }, 20));
        RunSeconds(1.2f); // the last piece lands
        CollectUntil(Kind::wood, price, 20);
    }
    ASSERT_GE(OnBack(Kind::wood), price);
    const float chopped = Now();

    IronBuilding* processing = Nearest(FindAll<IronBuilding>());
    ASSERT_NE(processing, nullptr);
    ASSERT_TRUE(WalkInto(processing->GetSceneObject(), 20));
    LiftFinger();
    ASSERT_TRUE(RunUntil([&] { return OnBack(Kind::wood) == 0; }, 10)) << "the building takes the wood";
    ASSERT_TRUE(CollectUntil(Kind::iron, price, 20)) << "the iron lies at the output";
    const float processed = Now();

    GunBuilding* gunShop = Nearest(FindAll<GunBuilding>());
    ASSERT_NE(gunShop, nullptr);
    ASSERT_TRUE(WalkInto(gunShop->GetSceneObject(), 20));
    LiftFinger();
    ASSERT_TRUE(RunUntil([&] { return Shop().IsVisible(); }, 2)) << "the gun building opens the shop";
    ASSERT_NE(Shop().GetItemButton(0), nullptr);
    Tap(*Shop().GetItemButton(0));
    const float armed = Now() - start;
    std::printf("first gun after %.1f game seconds (chopped %.1f, processed %.1f, bought %.1f)\n", armed,
                chopped - start, processed - start, armed);
    EXPECT_LE(armed, FIRST_GUN_LIMIT);
    EXPECT_EQ(Pc().leftHand->CurrentName(), "pistol");
    EXPECT_EQ(Prefs::GetString(PlayerController::LEFT_GUN), "pistol");
    EXPECT_EQ(OnBack(Kind::iron), 0) << "the iron paid for it";

    Shop().ClosePanel(); // the close button's handler; its tap is covered by the shop card tests
    RunSeconds(GunShopPanel::CLOSE_DURATION + 0.1f); // its backdrop takes touches while it fades
    ASSERT_TRUE(Pc().canMove);
    const Fight fight = FightTheWaveFromThePad();
    ASSERT_TRUE(fight.started) << "resting on the pad starts the first wave";
    std::printf("wave 1 with one pistol: %s in %.1f game seconds, %.0f health left\n",
                fight.cleared ? "cleared" : "lost", fight.seconds, fight.health);
    EXPECT_TRUE(fight.cleared) << "health " << fight.health;
    EXPECT_EQ(Level().currentLevel, 1);
}

// The guns a player holds at the start of a wave: the first level is the tutorial's, every later level is
// bought, in order, as soon as the coins of the waves before pay its money (wood and iron can always be
// gathered between waves).
struct Armoury {
    int upgrades = 0;
    std::string left, right;
    int money = 0; // left over after the purchases
};

Armoury ArmouryBefore(int wave, const LevelContainer& level, const ItemScriptable& guns, int moneyDrop,
                      const std::vector<std::string>& weaponOrder) {
    int earned = 0;
    for (int w = 0; w + 1 < wave; ++w)
        for (int count : level.levels[static_cast<size_t>(w)].spawnAmounts)
            earned += count * moneyDrop;
    Armoury armoury;
    armoury.money = earned;
    for (const ItemScriptable::ItemInfo& next : guns.upgrades) {
        int price = 0;
        for (const CompoundBase::CompundInfo& cost : next.upgradeCompounds)
            if (cost.compoundType == Kind::money) price += cost.amount;
        if (armoury.upgrades > 0 && price > armoury.money) break;
        if (armoury.upgrades > 0) armoury.money -= price; // the first is paid in iron only
        ++armoury.upgrades;
        const std::string gun = weaponOrder[static_cast<size_t>((armoury.upgrades - 1) / 2)];
        (armoury.upgrades % 2 ? armoury.left : armoury.right) = gun;
    }
    return armoury;
}

class BalanceWaveTest : public BalancePlayTest, public ::testing::WithParamInterface<int> {};

TEST_P(BalanceWaveTest, TheWaveIsClearedFromThePadWithTheGunsTheEarlierWavesPaidFor) {
    const int wave = GetParam();
    // A first run only to read the game's own table, shop and coins per kill.
    ASSERT_TRUE(StartReturning());
    ASSERT_GE(Level().levels.size(), static_cast<size_t>(wave)) << "the table has at least ten waves";
    ASSERT_FALSE(Shop().items.empty());
    const Armoury armoury =
        ArmouryBefore(wave, Level(), *Shop().items[0].item, content::FindBalance()->enemies.front().moneyDrop,
                      Pc().weaponOrder);
    const std::string itemId = Shop().items[0].item->itemNameID;

    // The returning player as the store keeps them after wave - 1 waves.
    NewEngine();
    ASSERT_TRUE(StartReturning({{PlayerController::LEFT_GUN, armoury.left.c_str()},
                                {PlayerController::RIGHT_GUN, armoury.right.c_str()}},
                               {{(itemId + GunShopPanel::ItemInfo::UPGRADE_SUFFIX).c_str(), armoury.upgrades},
                                {LevelContainer::CURRENT_LEVEL, wave - 1},
                                {"money", armoury.money}}));
    ASSERT_EQ(Level().currentLevel, wave - 1);
    EXPECT_EQ(Pc().leftHand->CurrentName(), armoury.left);
    EXPECT_EQ(Pc().rightHand->CurrentName(), armoury.right);
    const int total = Level().GetTotalEnemyCount();

    const Fight fight = FightTheWaveFromThePad();
    ASSERT_TRUE(fight.started) << "resting on the pad starts the wave";
    std::printf("wave %d: %d enemies against %s + %s (level %d bought, %d coins left): %s in %.1f game "
                "seconds, %.0f health left\n",
                wave, total, armoury.left.c_str(), armoury.right.empty() ? "-" : armoury.right.c_str(),
                armoury.upgrades, armoury.money, fight.cleared ? "cleared" : "lost", fight.seconds,
                fight.health);
    EXPECT_TRUE(fight.cleared) << "wave " << wave << ": " << Level().spawnParent->ChildCount()
                               << " enemies left, health " << fight.health;
    EXPECT_EQ(Prefs::GetInt(LevelContainer::CURRENT_LEVEL), wave % static_cast<int>(Level().levels.size()));
}

INSTANTIATE_TEST_SUITE_P(WavesOneToTen, BalanceWaveTest, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Wave" + std::to_string(info.param);
                         });

} // namespace
