// The economy loop on the real island, headless, played only with a finger on the screen: walk with
// the joystick, lift the finger at a tree or a building, press the shop's buttons. What is checked is
// what a player sees and what the store keeps: positions, the carried column, counters, saved keys.
#include "tests/support/PlayedIsland.h"

#include "content/CharacterAnimation.h"
#include "content/InputAndCamera.h"
#include "game/economy/CompoundBase.h"
#include "game/economy/DisposeBuilding.h"
#include "game/economy/GunBuilding.h"
#include "game/economy/IronBuilding.h"
#include "game/economy/Stacker.h"
#include "game/economy/Tree.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHand.h"
#include "game/shop/GunShopPanel.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using OrvoTemplate::LevelManager;
using OrvoTemplate::UIManager;
using platform::Prefs;
using platform::SceneObject;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;
using Kind = CompoundBase::CompoundType;

// Adds what the economy tests need on top of the played island: finding pieces on the ground,
// walking over them, and reaching the shop panel.
class EconomyLoopTest : public testing_support::PlayedIsland {
protected:
    // Live pieces of a kind lying loose in the world (not on the back, not flying to it).
    std::vector<CompoundBase*> Loose(Kind kind) const {
        std::vector<CompoundBase*> loose;
        for (CompoundBase* piece : FindAll<CompoundBase>()) {
            if (piece->compoundType != kind || !piece->GetSceneObject().ActiveInHierarchy()) continue;
            if (piece->GetTransform().Parent()) continue; // on the back, flying to it or taken by a building
            loose.push_back(piece);
        }
        return loose;
    }

    // Walks over the loose pieces of a kind lying on the land, nearest first, until none is left (or
    // `maxSeconds` pass); the finger is lifted at the end.
    bool CollectLoose(Kind kind, float maxSeconds) {
        // The finger goes down once, and each Steer call moves it relative to this point. Steer
        // must also advance the game clock, since nothing else in the loop brings the end time
        // closer.
        const Vector2 press = FingerDown();
        const float end = Now() + maxSeconds;
        bool done = false;
        while (Now() < end) {
            // The target is chosen again on each pass, because a piece stops being loose as soon
            // as it is picked up.
            CompoundBase* nearest = NearestLoose(kind);
            if (!nearest) {
                done = true;
                break;
            }
            Steer(press, nearest->GetTransform().Position());
        }
        // Reached on success and on timeout alike, so the caller gets the finger back up in both
        // cases.
        LiftFinger();
        return done;
    }

    // Reads the UIManager instance on each call without a null check, so the island must have
    // started first.
    GunShopPanel& Shop() const { return *UIManager::instance->gamePanel->gunShopPanel; }
};

// Used in failure messages; an empty column gives an empty string.
std::string Text(const std::vector<Kind>& kinds) {
    std::string text;
    for (Kind kind : kinds)
        text += std::string(CompoundBase::NameOf(kind)) + " ";
    return text;
}

TEST_F(EconomyLoopTest, AFullDeflectionReachesFiveUnitsPerSecondWithinTheAccelerationLimit) {
    ASSERT_TRUE(StartReturning());
    platform::Rigidbody* body = Pc().body();
    ASSERT_NE(body, nullptr);
    RunSeconds(0.5f); // settle on the ground
    const Vector3 start = PlayerPosition();

    // The press gets a frame of its own so that the joystick is already held at this point when
    // the move arrives.
    Ui().QueuePointerDown(0, Press());
    RunFrames(1);
    Ui().QueuePointerMove(0, Press() + Vector2{-JOYSTICK_RANGE * 2, 0}); // past the rim: full deflection
    // 70 units/s² over 0.02 s steps: 1.4, 2.8, 4.2, then capped at 5.
    std::vector<float> speeds;
    // The cap is reached on the fourth step; the remaining two show that the speed stays there.
    for (int step = 0; step < 6; ++step) {
        RunPhysicsSteps(1);
        speeds.push_back(std::hypot(body->Velocity().x, body->Velocity().z));
    }
    // Compares neighbouring samples only, so the first step's rise from rest is not checked here.
    for (size_t i = 1; i < speeds.size(); ++i)
        EXPECT_LE(speeds[i] - speeds[i - 1], PlayerController::ACCELERATION * 0.02f + 1e-3f) << "step " << i;
    EXPECT_NEAR(speeds.back(), PlayerController::SPEED, 1e-3f);
    RunSeconds(0.5f);
    // Half a second at 5 units per second covers 2.5 units, and the six steps before it add about
    // 0.47, so the limit leaves some slack for the start-up.
    EXPECT_LT(PlayerPosition().x - start.x, -2.5f) << "screen left is world -x";
    EXPECT_NEAR(PlayerPosition().z, start.z, 0.1f);
    EXPECT_NEAR(Pc().GetTransform().EulerAngles().y, 270, 1) << "the character faces where it runs";

    Ui().QueuePointerUp(0, Press() + Vector2{-JOYSTICK_RANGE * 2, 0});
    RunFrames(1);
    // That is about 0.071 s, or just under four steps of 0.02 s, so five are enough.
    RunPhysicsSteps(5); // 5 / 70 s to stop
    EXPECT_LT(std::hypot(body->Velocity().x, body->Velocity().z), 0.05f);
}

TEST_F(EconomyLoopTest, StandingAtATreeChopsItAndItsWoodFliesOntoTheBackAndSurvivesARestart) {
    ASSERT_TRUE(StartReturning());
    Tree* tree = Nearest(FindAll<Tree>());
    ASSERT_NE(tree, nullptr);
    // WalkInto leaves the finger down. Chopping starts only when it is lifted, which is why
    // LiftFinger follows.
    ASSERT_TRUE(WalkInto(tree->GetSceneObject())) << "the tree is within reach of the path";
    LiftFinger();

    ASSERT_TRUE(RunUntil([&] { return tree->health <= 0; }, 10)) << "three chops fell the tree";
    EXPECT_EQ(Pc().rightHand->CurrentName(), "") << "the felled tree puts the axe away";
    // The chips hop out every way; those that did not fall onto the back lie around the stump.
    RunSeconds(1.5f);
    const size_t caught = Column().size();
    std::printf("standing still caught %zu of the tree's 3 pieces\n", caught);
    // Also true when standing still caught all three pieces, since the search then finds nothing
    // loose.
    EXPECT_TRUE(CollectLoose(Kind::wood, 10)) << "walking over the rest picks them up";
    // A piece flying to the back no longer counts as loose, so CollectLoose can finish while one
    // is still in the air. Waiting for InFlight to reach zero closes that gap.
    ASSERT_TRUE(RunUntil([&] { return Column().size() == 3 && InFlight() == 0; }, 5))
        << "on the back: " << Text(Column()) << ", in flight " << InFlight();
    EXPECT_EQ(Column(), (std::vector<Kind>{Kind::wood, Kind::wood, Kind::wood}));
    // The saved column is one code per piece, bottom first and separated by commas: 0 is wood and
    // 1 is iron.
    EXPECT_EQ(Prefs::GetString(Stacker::STACK_SAVE), "0,0,0");
    EXPECT_FALSE(tree->GetSceneObject().ActiveSelf()) << "hidden 0.6 s after the felling chop";
    // Child i of the stack parent is expected in slot i, so this checks the order of the children
    // as well as their positions.
    Transform* base = Stack().stackParent.Get();
    for (size_t i = 0; i < base->ChildCount(); ++i)
        EXPECT_LT((base->GetChild(i)->Position() - Stack().SlotPosition(static_cast<int>(i))).Magnitude(),
                  1e-3f)
            << "piece " << i << " sits in its slot";

    // Only what was saved can bring the column back, so this proves the save is read as well as
    // written.
    RestartIsland();
    ASSERT_TRUE(LevelManager::instance && LevelManager::instance->pc);
    EXPECT_EQ(Column(), (std::vector<Kind>{Kind::wood, Kind::wood, Kind::wood})) << "rebuilt from the save";
}

TEST_F(EconomyLoopTest, AQuickDoubleTapAtATreeLeavesNoChopBehindOnceTheCharacterWalksOff) {
    ASSERT_TRUE(StartReturning());
    const platform::Animator* animator = Pc().anim();
    ASSERT_NE(animator, nullptr);
    // Each lift starts a chop and each press ends it; the two lifts come 7 to 15 frames apart.
    for (int gap : {7, 10, 15}) {
        SCOPED_TRACE("lifts " + std::to_string(gap) + " frames apart");
        // Asks for a standing tree because an earlier round may have felled the nearest one.
        Tree* tree = NearestStandingTree();
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(WalkInto(tree->GetSceneObject()));
        LiftFinger();
        // For a gap of 7 this runs 3 frames, then the press, then 7 - 3 - 1 = 3 more; the frame
        // taken off is the one that belongs to FingerDown.
        RunFrames(gap / 2);
        FingerDown();
        RunFrames(gap - gap / 2 - 1);
        LiftFinger();
        RunFrames(5);
        const Vector2 press = FingerDown();
        // Points from the tree to the character, flattened to the ground. Adding it to the current
        // position on each pass keeps the target the same distance ahead, so the character never
        // arrives and never slows down.
        Vector3 away = PlayerPosition() - tree->GetTransform().Position();
        away.y = 0;
        for (int frame = 0; frame < 40; ++frame)
            Steer(press, PlayerPosition() + away);
        EXPECT_EQ(animator->CurrentStateName(), content::CharacterStates::RUN) << "running, not chopping";
        LiftFinger();
        RunSeconds(1);
        // The second of waiting gives a leftover chop time to show up after the run has ended.
        EXPECT_EQ(animator->CurrentStateName(), content::CharacterStates::IDLE);
    }
}

TEST_F(EconomyLoopTest, TheProcessingBuildingTurnsCarriedWoodIntoIronOnePieceEveryFifthOfASecond) {
    // Three wood with one iron among them, so the building has to pick out the wood and leave the
    // iron where it is.
    ASSERT_TRUE(StartReturning({{Stacker::STACK_SAVE, "0,1,0,0"}}));
    ASSERT_EQ(Column(), (std::vector<Kind>{Kind::wood, Kind::iron, Kind::wood, Kind::wood}));
    IronBuilding* building = Nearest(FindAll<IronBuilding>());
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(WalkInto(building->GetSceneObject()));

    auto woodOnBack = [&] { return OnBack(Kind::wood); };
    // New iron may land on the back, still be flying there or lie on the ground. Summing all three
    // makes the count independent of where each piece ends up.
    auto ironAnywhere = [&] {
        return OnBack(Kind::iron) + static_cast<long>(InFlight()) +
               static_cast<long>(Loose(Kind::iron).size());
    };
    const long ironBefore = ironAnywhere();
    LiftFinger();
    // The first take is logged by hand because it happens within LiftFinger, before the polling
    // below starts: three wood are already down to two.
    std::vector<float> takes{Now()}; // the first piece goes in the frame the finger lifts
    EXPECT_EQ(woodOnBack(), 2);
    long wood = woodOnBack();
    // The condition also records the time of each drop in the wood count. The result is ignored
    // because the size check below catches a timeout, and also two pieces taken in the same frame,
    // which would leave only one entry.
    RunUntil(
        [&] {
            if (woodOnBack() < wood) {
                wood = woodOnBack();
                takes.push_back(Now());
            }
            return wood == 0;
        },
        3);
    ASSERT_EQ(takes.size(), 3u) << "one take per carried wood";
    // The count is sampled once per frame, so a measured interval can be off by up to one frame.
    for (size_t i = 1; i < takes.size(); ++i)
        EXPECT_NEAR(takes[i] - takes[i - 1], building->transferInterval, FRAME + 1e-4f);
    RunSeconds(1);
    EXPECT_EQ(ironAnywhere() - ironBefore, 3) << "one iron piece out per wood piece in";
    EXPECT_GE(OnBack(Kind::iron), 1) << "the iron carried before stays on the back";
    const std::string saved = Prefs::GetString(Stacker::STACK_SAVE);
    // Searching for a single character is enough because wood is the only kind in this column
    // whose code contains a 0.
    EXPECT_EQ(saved.find('0'), std::string::npos) << "no wood left in the saved column: " << saved;
}

TEST_F(EconomyLoopTest, TheDisposalBuildingEmptiesTheColumnTopFirstUntilTheFingerGoesDown) {
    // From the top this is iron, iron, wood, iron, wood. Three takes leave "0,1", which taking
    // from the bottom would not.
    ASSERT_TRUE(StartReturning({{Stacker::STACK_SAVE, "0,1,0,1,1"}}));
    DisposeBuilding* building = Nearest(FindAll<DisposeBuilding>());
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(WalkInto(building->GetSceneObject()));
    ASSERT_EQ(Column().size(), 5u);
    LiftFinger();
    ASSERT_TRUE(RunUntil([&] { return Column().size() == 2; }, 2)) << Text(Column());
    Ui().QueuePointerDown(0, Press()); // moving off keeps the rest
    RunFrames(1);
    // Long enough for further pieces to go if the press had not stopped the transfer.
    RunSeconds(1);
    EXPECT_EQ(Column(), (std::vector<Kind>{Kind::wood, Kind::iron}));
    EXPECT_EQ(Prefs::GetString(Stacker::STACK_SAVE), "0,1");
    Ui().QueuePointerUp(0, Press());
    RunFrames(1);
}

TEST_F(EconomyLoopTest, ABuyPaysWhatThePlayerHasAndALaterOneCompletesTheLevelAndArmsTheCharacter) {
    // Plenty of coins but a single iron piece, so iron is what keeps the first purchase from
    // completing.
    ASSERT_TRUE(StartReturning({{Stacker::STACK_SAVE, "1"}}, {{"money", 1000}}));
    GunShopPanel& shop = Shop();
    ASSERT_FALSE(shop.items.empty());
    const ItemScriptable::ItemInfo* level = shop.items[0].GetCurrentItem();
    ASSERT_NE(level, nullptr);
    // Sums over the cost entries instead of fixing a number, so the test follows the shop data
    // when the price changes.
    int ironCost = 0;
    for (const auto& cost : level->upgradeCompounds)
        if (cost.compoundType == Kind::iron) ironCost += cost.amount;
    // With a cost of one, the single carried piece would pay for the level at once and there would
    // be no partial payment to test.
    ASSERT_GE(ironCost, 2) << "the first level asks for iron, more than one piece";
    // Prefix of the item's saved keys: one holds the number of levels paid, the other what is
    // still owed on the next level.
    const std::string id = shop.items[0].item->itemNameID;

    GunBuilding* building = Nearest(FindAll<GunBuilding>());
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(WalkInto(building->GetSceneObject()));
    LiftFinger();
    RunSeconds(0.6f);
    EXPECT_TRUE(shop.IsVisible()) << "the gun building opens the shop";
    EXPECT_FALSE(Pc().canMove) << "and holds the character";

    ASSERT_NE(shop.GetItemButton(0), nullptr);
    Tap(*shop.GetItemButton(0));
    EXPECT_EQ(Prefs::GetInt(id + GunShopPanel::ItemInfo::UPGRADE_SUFFIX), 0) << "only partly paid";
    EXPECT_TRUE(Column().empty()) << "the one iron piece went in";
    // The amount still owed must show the one piece already paid: a cost of 3 would leave a 2 in
    // this string.
    const std::string remains = Prefs::GetString(id + GunShopPanel::ItemInfo::REMAINS_SUFFIX);
    EXPECT_NE(remains.find(std::to_string(ironCost - 1)), std::string::npos) << remains;
    EXPECT_EQ(Prefs::GetString(Stacker::STACK_SAVE), "");
    EXPECT_EQ(Pc().leftWeapon, "");

    // Make the rest of the iron: wood from the nearest tree, through the processing building.
    ASSERT_NE(shop.GetSceneObject().GetComponentInChildren<platform::Button>(), nullptr);
    shop.ClosePanel(); // the close button's handler; its tap is covered by the shop card tests
    RunSeconds(0.6f);
    // The open shop held the character, so control has to be back before the next walk can work.
    ASSERT_TRUE(Pc().canMove);
    Tree* tree = Nearest(FindAll<Tree>());
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(WalkInto(tree->GetSceneObject(), 20));
    LiftFinger();
    ASSERT_TRUE(RunUntil([&] { return tree->health <= 0; }, 12));
    RunSeconds(1.2f);
    // The result is ignored because the wait below decides whether enough wood arrived.
    CollectLoose(Kind::wood, 10);
    // One piece of iron is already paid, so ironCost - 1 wood will do. A tree gives three pieces,
    // so this single tree covers an iron cost of up to 4.
    ASSERT_TRUE(RunUntil([&] { return OnBack(Kind::wood) >= ironCost - 1 && InFlight() == 0; }, 5))
        << Text(Column());
    IronBuilding* processing = Nearest(FindAll<IronBuilding>());
    ASSERT_NE(processing, nullptr);
    ASSERT_TRUE(WalkInto(processing->GetSceneObject(), 20));
    LiftFinger();
    ASSERT_TRUE(RunUntil([&] { return OnBack(Kind::wood) == 0; }, 5)) << Text(Column());
    RunSeconds(0.5f);
    // Iron leaving the building may fall to the ground instead of onto the back, so it has to be
    // gathered before the count is checked.
    EXPECT_TRUE(CollectLoose(Kind::iron, 10));
    ASSERT_TRUE(RunUntil([&] { return OnBack(Kind::iron) >= ironCost - 1 && InFlight() == 0; }, 5))
        << Text(Column());

    ASSERT_TRUE(WalkInto(building->GetSceneObject(), 20));
    LiftFinger();
    RunSeconds(0.6f);
    // The button is looked up again instead of being kept from the first visit, as the panel has
    // been closed and reopened since.
    Tap(*shop.GetItemButton(0));
    EXPECT_EQ(Prefs::GetInt(id + GunShopPanel::ItemInfo::UPGRADE_SUFFIX), 1) << "the level is paid";
    EXPECT_EQ(Pc().leftWeapon, "pistol");
    EXPECT_EQ(Prefs::GetString(PlayerController::LEFT_GUN), "pistol");
    EXPECT_EQ(Pc().leftHand->CurrentName(), "pistol") << "the pistol is in the hand at once";
}

// A returning player with the first pistol and the second level paid but for one coin and one wood
// piece: the next press at the shop settles it and the second pistol goes into the right hand, saved
// for the next run.
TEST_F(EconomyLoopTest, SettlingTheSecondLevelPutsAPistolInTheRightHandForThisRunAndTheNext) {
    ASSERT_TRUE(StartReturning(
        {{Stacker::STACK_SAVE, "0,0,1"}, {PlayerController::LEFT_GUN, "pistol"}, {"guns_remains", "1|1"}},
        {{"money", 20}, {"guns_upgrade", 1}}));
    ASSERT_FALSE(Shop().items.empty());
    // One level is already paid, so index 1 is the next to buy; at() throws if the item has no
    // second level.
    const ItemScriptable::ItemInfo* level = &Shop().items[0].item->upgrades.at(1);
    // The saved "1|1" holds one amount per cost entry, in this order. These checks stop the test
    // if the shop data changes, since the amounts would then refer to other goods.
    ASSERT_EQ(level->upgradeCompounds.size(), 2u);
    ASSERT_EQ(level->upgradeCompounds[0].compoundType, Kind::money);
    ASSERT_EQ(level->upgradeCompounds[1].compoundType, Kind::wood)
        << "the second pistol costs coins and wood";
    EXPECT_EQ(Pc().leftHand->CurrentName(), "pistol") << "the saved gun is in the hand from the start";
    EXPECT_EQ(Pc().rightHand->CurrentName(), "");
    GunBuilding* building = Nearest(FindAll<GunBuilding>());
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(WalkInto(building->GetSceneObject()));
    LiftFinger();
    RunSeconds(0.6f);
    ASSERT_TRUE(Shop().IsVisible());
    Tap(*Shop().GetItemButton(0));

    EXPECT_EQ(Prefs::GetInt("guns_upgrade"), 2);
    EXPECT_EQ(Prefs::GetString(PlayerController::RIGHT_GUN), "pistol");
    EXPECT_EQ(Pc().rightHand->CurrentName(), "pistol");
    // 20 coins less the one still owed; charging the level's full price again would show up here.
    EXPECT_EQ(Prefs::GetInt("money"), 19) << "the one coin still owed";
    EXPECT_EQ(Column(), (std::vector<Kind>{Kind::wood, Kind::iron})) << "one wood paid from the bottom";
    EXPECT_EQ(Prefs::GetString(Stacker::STACK_SAVE), "0,1");

    // The guns must now come from the saved keys, as the purchase itself is not repeated.
    RestartIsland();
    ASSERT_TRUE(LevelManager::instance && LevelManager::instance->pc);
    EXPECT_EQ(Pc().leftHand->CurrentName(), "pistol");
    EXPECT_EQ(Pc().rightHand->CurrentName(), "pistol") << "both guns come back after a restart";
}

TEST_F(EconomyLoopTest, TwentyHitsOfFiveKillTheCharacterAndTheEndPanelOffersARestart) {
    ASSERT_TRUE(StartReturning());
    // An enemy's attack is this call; enemies come with the waves.
    for (int hit = 1; hit <= 19; ++hit)
        Pc().Damage(5);
    EXPECT_TRUE(Pc().canMove);
    // Nineteen hits of 5 take 95 from a starting health of 100.
    EXPECT_FLOAT_EQ(Pc().health, 5);
    Pc().Damage(5);
    EXPECT_FALSE(Pc().canMove) << "dead on the twentieth";
    EXPECT_TRUE(Pc().body()->IsKinematic());
    // Gives the end panel time to appear after the death.
    RunSeconds(1);
    ASSERT_TRUE(UIManager::instance->endPanel);
    EXPECT_TRUE(UIManager::instance->endPanel->GetSceneObject().ActiveInHierarchy()) << "the end panel shows";

    // A finger on the ground moves nothing now.
    const Vector3 at = PlayerPosition();
    // Sends the raw touch events so that the joystick really is pushed; the position check then
    // shows that the dead character ignores it.
    Ui().QueuePointerDown(0, Press());
    RunFrames(1);
    Ui().QueuePointerMove(0, Press() + Vector2{JOYSTICK_RANGE, 0});
    RunSeconds(0.5f);
    EXPECT_LT((PlayerPosition() - at).Magnitude(), 1e-3f);
    // Health must stay at 0 and not fall to -5.
    Pc().Damage(5);
    EXPECT_FLOAT_EQ(Pc().health, 0) << "a hit after death changes nothing";
}

} // namespace
