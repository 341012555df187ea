// The machine player on the real island, headless, frame by frame: each frame it reads the facts and
// queues its pointer events, as `islehold --autoplay` does. The situations it must handle are set up
// the way the game would reach them; what is checked is what a player would see and what is saved.
#include "tests/support/PlayedIsland.h"

#include "app/autoplay/AutoplayBrain.h"
#include "app/autoplay/AutoplayFacts.h"
#include "app/autoplay/AutoplayFinger.h"
#include "game/economy/DisposeBuilding.h"
#include "game/economy/Stacker.h"
#include "game/flow/LevelManager.h"
#include "game/input/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/shop/GunShopPanel.h"
#include "game/tutorial/TutorialPanel.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningPanel.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/RectTransform.h"

#include <functional>

namespace {

using OrvoTemplate::InputManager;
using OrvoTemplate::LevelManager;
using OrvoTemplate::UIManager;
using platform::Prefs;

class AutoplaySceneTest : public testing_support::PlayedIsland {
protected:
    // The bot plays frames until `done` holds or `maxSeconds` of game time pass.
    bool Autoplay(const std::function<bool()>& done, float maxSeconds) {
        const float end = Now() + maxSeconds;
        while (Now() < end) {
            facts.Read();
            if (done()) return true;
            brain.Step(facts, finger);
            RunFrames(1);
        }
        facts.Read();
        return done();
    }
    bool FingerUp() const { return InputManager::instance && !InputManager::instance->eventData; }

    AutoplayFacts facts;
    AutoplayBrain brain;
    AutoplayFinger finger;
};

TEST_F(AutoplaySceneTest, AfterADeathItPressesTheEndScreensButtonAndPlaysOn) {
    ASSERT_TRUE(StartReturning());
    Autoplay([] { return false; }, 1); // busy with its own work
    const platform::Ref<PlayerController> before(&Pc());
    Pc().Damage(PlayerController::MAX_HEALTH); // a fatal hit
    ASSERT_TRUE(Autoplay([&] { return facts.endShown; }, 2)) << "the end screen comes up";

    ASSERT_TRUE(Autoplay([&] { return !before && LevelManager::instance && LevelManager::instance->pc; }, 5))
        << "the bot continued into a fresh scene";
    EXPECT_EQ(Pc().health, PlayerController::MAX_HEALTH);
    EXPECT_FALSE(UIManager::instance->endPanel->GetSceneObject().ActiveInHierarchy());
    const platform::Vector3 start = PlayerPosition();
    ASSERT_TRUE(Autoplay([&] { return (PlayerPosition() - start).Magnitude() > 1; }, 5)) << "and walks again";
}

TEST_F(AutoplaySceneTest, ItWalksToTheTutorialsGoalAndRestsThere) {
    ASSERT_TRUE(StartReturning());
    DisposeBuilding* disposal = FindAll<DisposeBuilding>().front();
    WarningPanel& warnings = *UIManager::instance->gamePanel->warningPanel;
    warnings.goal = &disposal->GetTransform(); // as the tutorial's goal setter points the arrow

    ASSERT_TRUE(Autoplay([&] { return Reaches(disposal->GetSceneObject()) && FingerUp(); }, 15))
        << "at " << PlayerPosition().x << ", " << PlayerPosition().z << " in state "
        << AutoplayBrain::Name(brain.Current());
    EXPECT_EQ(brain.Current(), AutoplayBrain::State::Goal);
    const platform::Vector3 there = PlayerPosition();
    Autoplay([] { return false; }, 2);
    EXPECT_LT((PlayerPosition() - there).Magnitude(), 0.2f) << "it waits for the tutorial to move on";
    EXPECT_TRUE(FingerUp());

    warnings.goal = nullptr; // the step is done
    ASSERT_TRUE(Autoplay([&] { return (PlayerPosition() - there).Magnitude() > 1; }, 5))
        << "and goes back to its own work";
}

TEST_F(AutoplaySceneTest, ItTapsTheButtonATutorialHintRestsOn) {
    ASSERT_TRUE(StartReturning());
    OrvoTemplate::SettingsPanel* settings = FindAll<OrvoTemplate::SettingsPanel>().front();
    const platform::RectTransform& toggle = *settings->vibrationButton;
    const platform::Vector2 tucked = toggle.AnchoredPosition();
    UIManager::instance->tutorialPanel->StartTutorialTap(*settings->settingsButton, "OPEN THE SETTINGS");

    EXPECT_TRUE(Autoplay([&] { return (toggle.AnchoredPosition() - tucked).Magnitude() > 50; }, 4))
        << "the settings button was pressed and the toggles popped out";
}

TEST_F(AutoplaySceneTest, AtTheGunShopItPaysFromWhatItCarriesAndClosesTheShop) {
    // Enough of everything for the first level, whatever it asks for.
    ASSERT_TRUE(StartReturning({{Stacker::STACK_SAVE, "0,0,0,0,0,1,1,1,1,1"}}, {{"money", 1000}}));
    GunShopPanel& shop = *UIManager::instance->gamePanel->gunShopPanel;
    bool opened = false;
    ASSERT_TRUE(Autoplay(
        [&] {
            opened = opened || shop.IsVisible();
            return opened && !shop.GetSceneObject().ActiveInHierarchy();
        },
        30))
        << "the shop opened and was closed again; state " << AutoplayBrain::Name(brain.Current());
    EXPECT_EQ(Prefs::GetString(PlayerController::LEFT_GUN), "pistol");
    EXPECT_EQ(Pc().leftWeapon, "pistol");
    EXPECT_TRUE(Pc().canMove) << "closing the shop let the character go";
    EXPECT_LT(Prefs::GetInt("money"), 1000) << "the money the levels asked for was paid";
}

} // namespace
