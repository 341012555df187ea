// The first run played headless on the real island with a finger only, from a fresh store: the player
// does what each hint says, and the tutorial marks itself finished on disk, or starts over after an
// interrupted run, and never shows again once finished.
#include "tests/scenario/TutorialPlayer.h"

#include "game/flow/GameManager.h"
#include "game/shop/GunShopPanel.h"
#include "game/tutorial/TutorialObject.h"
#include "game/waves/LevelContainer.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Button.h"

#include <cstdio>
#include <vector>

namespace {

using platform::Prefs;
namespace N = content::TutorialNames;

// Plays the tutorial through a simulated finger and compares what the player sees with the
// tutorial's own state and with the store. The inherited player carries out each step and calls a
// hook before playing it, which is where the hints, arrow and hand are checked. Later starts use a
// new engine over the same store, so only what was saved can carry over. The remaining tests begin
// as a returning player and look at the bin's and the pad's text zones outside the tutorial.
class TutorialPlayTest : public testing_support::TutorialPlayer {
protected:
    // Looked up through its parent, as the tests also need the zone while it is switched off.
    // Nothing is checked for null on the way, so the island must have been started.
    platform::SceneObject& BinZone() const {
        return engine->GetScene().FindObject(N::ZONES)->GetTransform().Find(N::BIN_ZONE)->GetSceneObject();
    }
    GunShopPanel& Shop() const { return *OrvoTemplate::UIManager::instance->gamePanel->gunShopPanel; }
    // The object the finger lands on where the hand points: the button, or a part of it.
    bool HandPointsAt(const platform::Button& button) const {
        // The touch may land on a label or icon inside the button, so the search climbs from the
        // hit object through its parents. Hitting nothing gives false.
        const platform::Graphic* hit = Ui().Raycast(HandOnScreen());
        for (const platform::Transform* t = hit ? &hit->GetTransform() : nullptr; t; t = t->Parent())
            if (t == &button.GetTransform()) return true;
        return false;
    }
    std::string Upper(std::string text) const {
        for (char& c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    }
};

TEST_F(TutorialPlayTest, AFreshPlayerFollowsEveryHintToTheEndAndTheTutorialIsFinishedOnDisk) {
    ASSERT_TRUE(StartIsland());
    ASSERT_TRUE(ReachStep(N::FIRST_STEP, 1));
    RunSeconds(0.7f);
    EXPECT_EQ(Hint(), "DRAG ANYWHERE TO RUN\nAROUND YOUR ISLAND");
    EXPECT_FLOAT_EQ(OverlayAlpha(), 1);

    std::vector<std::string> visited;
    // A failed assertion inside the hook leaves only the hook, not the test. These flags are set
    // at the end of their branches, so the check after the run notices a branch that was cut
    // short.
    bool bought = false, closed = false;
    onStep = [&](const std::string& step) {
        visited.push_back(step);
        // The two shop steps are left out here because their branches below wait for the exact
        // text at full opacity before measuring it.
        if (step != N::BUY_GUN && step != N::CLOSE_SHOP) {
            RunSeconds(0.6f); // the text fades in
            ExpectHintFits(step);
        }
        if (step == N::CHOP_WOOD) {
            EXPECT_FALSE(BinZone().ActiveSelf()) << "no text zone talks over the tutorial's hints";
            ASSERT_TRUE(Goal()) << "the arrow shows the way to the wood";
            // A search limited to position 0 returns 0 only if the name begins with "Tree", so any
            // tree will do.
            EXPECT_EQ(Goal()->GetSceneObject().name.rfind("Tree", 0), 0u) << Goal()->GetSceneObject().name;
            EXPECT_EQ(Tutorial()["goal"], Goal()->GetSceneObject().name);
        }
        if (step == N::BUY_GUN) {
            ASSERT_TRUE(RunUntil([&] { return Hint() == BUY_HINT && OverlayAlpha() == 1; }, 3));
            ASSERT_TRUE(Shop().GetItemButton(0));
            ExpectHintFits(step);
            EXPECT_TRUE(HandPointsAt(*Shop().GetItemButton(0))) << "the hand is on the first card's BUY";
            bought = true;
        }
        if (step == N::CLOSE_SHOP) {
            ASSERT_TRUE(RunUntil([&] { return Hint() == CLOSE_HINT && OverlayAlpha() == 1; }, 3));
            ExpectHintFits(step);
            platform::Transform* close = Shop().GetTransform().Find("Window/CloseButton");
            ASSERT_TRUE(close);
            EXPECT_TRUE(HandPointsAt(*close->GetSceneObject().GetComponent<platform::Button>()));
            closed = true;
        }
    };
    const float seconds = PlayToTheEnd();
    std::printf("the tutorial took %.1f s of game time\n", seconds);
    // The list must match in order and in number. A step that does not move on within its wait is
    // announced again and would appear twice.
    EXPECT_EQ(visited,
              (std::vector<std::string>{N::FIRST_STEP, N::CHOP_WOOD, N::PROCESSING, N::GRAB_IRON, N::GUN_SHOP,
                                        N::BUY_GUN, N::CLOSE_SHOP, N::WAVE_PAD, N::END}));
    EXPECT_TRUE(bought && closed);
    EXPECT_EQ(Pc().leftWeapon.empty() && Pc().rightWeapon.empty(), false) << "the first gun is in hand";
    EXPECT_FALSE(Shop().GetSceneObject().ActiveSelf()) << "the shop was closed with the hinted button";

    const nlohmann::json state = Tutorial();
    EXPECT_TRUE(state["over"].get<bool>());
    EXPECT_EQ(state["completed"], state["total"]);
    EXPECT_EQ(state["step"], "");
    EXPECT_TRUE(state["goal"].is_null());
    RunSeconds(1);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0) << "the last step put the overlay away";
    EXPECT_TRUE(BinZone().ActiveSelf()) << "the bin explains itself from now on";
    // Read from a reopened store, which shows that the mark was really saved and is not just held
    // in memory.
    EXPECT_EQ(ReopenStore().GetInt("tutorial"), 1);

    // The next start keeps the progress and shows nothing of the tutorial.
    const std::string gun =
        Prefs::GetString(PlayerController::LEFT_GUN) + Prefs::GetString(PlayerController::RIGHT_GUN);
    // The guns of both hands were joined into one string beforehand, so the comparison after the
    // restart works whichever hand holds the gun.
    NewEngine();
    ASSERT_TRUE(StartIsland());
    // Four seconds give a tutorial that wrongly started time to show itself.
    RunSeconds(4);
    EXPECT_TRUE(Tutorial()["over"].get<bool>());
    EXPECT_EQ(Step(), "");
    EXPECT_TRUE(FindAll<TutorialObject>().empty());
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0);
    EXPECT_FALSE(Goal());
    EXPECT_EQ(Prefs::GetString(PlayerController::LEFT_GUN) + Prefs::GetString(PlayerController::RIGHT_GUN),
              gun);
    // Two empty strings would also be equal, so this makes sure there was a gun to keep.
    EXPECT_FALSE(gun.empty());
}

TEST_F(TutorialPlayTest, LeavingHalfwayWipesTheRunAndTheNextStartBeginsTheTutorialAgain) {
    ASSERT_TRUE(StartIsland());
    PlayToTheEnd(N::CLOSE_SHOP); // the gun is bought, the shop still open
    // Playing also stops when time runs out or a step cannot be done, so the stopping point is
    // confirmed before anything relies on it.
    ASSERT_EQ(Step(), N::CLOSE_SHOP);
    const std::string gun =
        Prefs::GetString(PlayerController::LEFT_GUN) + Prefs::GetString(PlayerController::RIGHT_GUN);
    EXPECT_FALSE(gun.empty()) << "bought before leaving";
    ReopenStore(); // what was written reaches the disk, as on a normal exit

    NewEngine();
    ASSERT_TRUE(StartIsland());
    // The wipe is checked on disk first, then in the running game through the guns, the carried
    // goods and the step count.
    EXPECT_EQ(ReopenStore().GetInt("tutorial", 0), 0);
    EXPECT_EQ(Prefs::GetString(PlayerController::LEFT_GUN) + Prefs::GetString(PlayerController::RIGHT_GUN),
              "")
        << "the store was wiped";
    EXPECT_EQ(Carried(Kind::iron) + Carried(Kind::wood), 0);
    const nlohmann::json state = Tutorial();
    EXPECT_EQ(state["completed"], 0);
    EXPECT_FALSE(state["over"].get<bool>());
    ASSERT_TRUE(ReachStep(N::CHOP_WOOD, 5)) << "from the first hint again";
    EXPECT_TRUE(Goal());
}

TEST_F(TutorialPlayTest, TheBinsTextZoneSpeaksWhileThePlayerStandsByItAndThePadsStaysQuiet) {
    ASSERT_TRUE(StartReturning());
    RunSeconds(1);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0);
    platform::SceneObject* bin = engine->GetScene().FindObject("Disposal");
    ASSERT_TRUE(bin);
    ASSERT_TRUE(WalkInto(*bin));
    LiftFinger();
    // Time for the text to fade in; checked earlier, the overlay could still be partly
    // transparent.
    RunSeconds(0.6f);
    EXPECT_EQ(Hint(), "THE BIN TAKES\nWHAT YOU CARRY");
    EXPECT_FLOAT_EQ(OverlayAlpha(), 1);
    ExpectHintFits("bin zone");

    platform::SceneObject* pad = engine->GetScene().FindObject("WavePad");
    ASSERT_TRUE(pad);
    ASSERT_TRUE(WalkInto(*pad));
    RunSeconds(0.6f);
    // Checked once with the finger still down and again after lifting it, so the pad is shown to
    // stay quiet both on arrival and while the player stands there.
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0) << "walking off closed the text";
    LiftFinger();
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0) << "the pad's zone belongs to the first run";
}

TEST_F(TutorialPlayTest, TheBinsHintStaysQuietInTheMiddleOfAFight) {
    ASSERT_TRUE(StartReturning());
    // The wave has to be running before the walk to the bin, since the same walk in peace brings
    // up the text.
    ASSERT_TRUE(StartWaveFromThePad());
    platform::SceneObject* bin = engine->GetScene().FindObject("Disposal");
    ASSERT_TRUE(bin);
    ASSERT_TRUE(WalkInto(*bin));
    LiftFinger();
    RunSeconds(0.6f);
    // Asserted first, because a quiet overlay says nothing about fights if the wave ended on the
    // way.
    ASSERT_TRUE(Level().isWaveActive()) << "still fighting";
    EXPECT_FLOAT_EQ(OverlayAlpha(), 0) << "no hint over the fight";
}

} // namespace
