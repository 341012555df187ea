// The island's HUD played headless: screens at the start and the end of a run, the money counter, the
// restart and continue buttons, and the settings menu, driven by taps through the UI's pointer queue.
#include "tests/support/GameFixture.h"

#include "content/Hud.h"
#include "content/Sounds.h"
#include "content/Sprites.h"
#include "game/flow/DataManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/services/SoundManager.h"
#include "game/shop/CompoundHolder.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/MainPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/StackerPanel.h"
#include "game/ui/UIManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <stdexcept>
#include <string>

using OrvoTemplate::DataManager;
using OrvoTemplate::GameManager;
using OrvoTemplate::LevelManager;
using OrvoTemplate::SettingsPanel;
using OrvoTemplate::SoundManager;
using OrvoTemplate::UIManager;
using platform::RectTransform;
using platform::SceneObject;
using platform::Vector2;

namespace {

// Each test starts a fresh island and looks HUD objects up by path when it needs them. Input goes
// through Tap, and time passes only through RunFrames and RunSeconds, so animations can be stopped
// and read halfway.
class HudTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(StartIsland());
        ASSERT_TRUE(UIManager::instance) << "the island has no UIManager";
    }

    // The instance is read anew on each call. Several tests rebuild the scene, after which a
    // reference kept from before would belong to the old one.
    UIManager& Ui() { return *UIManager::instance; }
    GamePanel& Game() { return *Ui().gamePanel; }
    OrvoTemplate::EndPanel& End() { return *Ui().endPanel; }

    // A HUD object by its path under the canvas; fails the test when it is missing.
    SceneObject& Hud(const std::string& path) {
        platform::Transform* canvas = content::HudCanvas();
        platform::Transform* found = canvas ? canvas->Find(path) : nullptr;
        EXPECT_TRUE(found) << "no HUD object at " << path;
        // A reference cannot be null, so a missing object ends the test body with an exception,
        // which the test framework reports as a failure.
        if (!found) throw std::runtime_error("missing " + path);
        return found->GetSceneObject();
    }
    RectTransform& Rect(const std::string& path) { return *Hud(path).GetComponent<RectTransform>(); }
    float Alpha(const std::string& path) { return platform::CanvasGroup::EffectiveAlpha(Hud(path)); }
    float ScaleX(const std::string& path) { return Hud(path).GetTransform().LocalScale().x; }
    std::string MoneyLabel() { return Game().moneyText()->text; }

    // A finger down and up on the middle of the object, as a player taps, then the frame that delivers it.
    void Tap(const std::string& path) {
        const platform::Canvas* canvas =
            content::HudCanvas()->GetSceneObject().GetComponent<platform::Canvas>();
        // The rectangle is in canvas units and the pointer queue takes screen positions, so the
        // centre is converted first. An object scaled to 0 cannot be hit even there.
        const Vector2 screen = canvas->CanvasToScreen(Rect(path).WorldRect().Center());
        platform::UISystem::Get().QueuePointerDown(0, screen);
        platform::UISystem::Get().QueuePointerUp(0, screen);
        // Press and release are both queued before this one frame, which delivers them together. A
        // scene load that the tap asks for is carried out a frame later, so the tests that reload
        // run one more.
        RunFrames(1);
    }
    // Adding a half rounds to the nearest frame. With frames of 1/60 second, 0.35 seconds is 21
    // frames, and a division that comes out as 20.99 would otherwise be cut down to 20.
    void RunSeconds(float seconds) { RunFrames(static_cast<int>(seconds / FRAME + 0.5f)); }

    // These are paths from the canvas, in the form that Hud, Rect, ScaleX and Tap take.
    static constexpr const char* FAIL_ROOT = "EndPanel/Fail";
    static constexpr const char* SUCCESS_ROOT = "EndPanel/Success";
    static constexpr const char* COIN = "GamePanel/CoinPanel";
    static constexpr const char* RESTART = "GamePanel/RestartButton";
    static constexpr const char* SETTINGS = "GamePanel/SettingsPanel/SettingsButton";
    static constexpr const char* SOUND = "GamePanel/SettingsPanel/SoundButton";
    static constexpr const char* VIBRATION = "GamePanel/SettingsPanel/VibrationButton";
};

// --- screens ------------------------------------------------------------------------------------------

TEST_F(HudTest, PlayStartsInTheInGamePanelWithTheOtherScreensHidden) {
    EXPECT_TRUE(Hud("GamePanel").ActiveInHierarchy());
    EXPECT_FLOAT_EQ(Alpha("GamePanel"), 1);
    EXPECT_TRUE(Game().IsVisible());
    for (const char* hidden : {"MainPanel", "EndPanel", FAIL_ROOT, SUCCESS_ROOT}) {
        SCOPED_TRACE(hidden);
        EXPECT_FALSE(Hud(hidden).ActiveInHierarchy());
    }
    // The alpha has to be 0 already while the panel is off, because the fade that shows it starts
    // from there.
    EXPECT_FLOAT_EQ(Hud("EndPanel").GetComponent<platform::CanvasGroup>()->alpha, 0);
    EXPECT_EQ(Ui().canvasSize, (Vector2{1080, 1920})) << "the canvas is measured when the manager starts";
    EXPECT_EQ(MoneyLabel(), "0");
    EXPECT_FALSE(Hud("GamePanel/EnemyCountPanel").ActiveSelf()) << "the enemy counter waits for a wave";
}

TEST_F(HudTest, TheHiddenMainPanelFilledItsTextsWhenTheSceneStarted) {
    Game().AddMoney(23);
    platform::Prefs::SetInt("tutorial", 1); // keeps the store from being wiped at the next launch
    // A new engine stands for the next launch. Only what was saved in the store carries over, so
    // the 23 shown below must have come from there.
    NewEngine();
    ASSERT_TRUE(StartIsland());
    const OrvoTemplate::MainPanel& main = *Ui().mainPanel;
    // The panel is inactive and yet its texts are filled, so they cannot depend on the panel being
    // shown first.
    EXPECT_FALSE(main.GetSceneObject().ActiveSelf());
    EXPECT_EQ(main.levelText->text, "LEVEL " + std::to_string(GameManager::instance->level));
    EXPECT_EQ(main.moneyText->text, "23");
}

TEST_F(HudTest, ADeathFadesTheFailScreenInAndDropsItsTitleIntoPlace) {
    // Both places are read before the failure, because the call moves the title up by 1000
    // straight away.
    const float authoredTitleY = Rect("EndPanel/Fail/Title").AnchoredPosition().y;
    const Vector2 buttonPlace = Rect("EndPanel/Fail/ContinueButton").AnchoredPosition();
    LevelManager::instance->Fail();

    EXPECT_TRUE(Hud(FAIL_ROOT).ActiveInHierarchy());
    EXPECT_FALSE(Hud(SUCCESS_ROOT).ActiveSelf()) << "only the fail variant is shown";
    // No frame has run since the call, so these are the starting values that it sets itself: the
    // title 1000 above its place and the button at scale 0. Otherwise the finished layout could be
    // seen for a moment.
    EXPECT_FLOAT_EQ(Rect("EndPanel/Fail/Title").AnchoredPosition().y, authoredTitleY + 1000);
    EXPECT_FLOAT_EQ(ScaleX("EndPanel/Fail/ContinueButton"), 0);

    // This stops in the middle of the fade. The limits below are wide, so they prove that the
    // movement is under way without fixing its curve.
    RunSeconds(0.25f);
    const float endAlpha = Hud("EndPanel").GetComponent<platform::CanvasGroup>()->alpha;
    EXPECT_GT(endAlpha, 0.1f);
    EXPECT_LT(endAlpha, 0.99f);
    EXPECT_FALSE(End().IsVisible()) << "not visible until the fade ends";
    EXPECT_TRUE(Hud("GamePanel").ActiveSelf()) << "the in-game panel goes only when its fade ends";
    const float titleY = Rect("EndPanel/Fail/Title").AnchoredPosition().y;
    EXPECT_GT(titleY, authoredTitleY);
    EXPECT_LT(titleY, authoredTitleY + 1000);

    // Together with the first wait this makes 0.55 seconds, by which time the fade, the title and
    // the button must all have reached their exact ends.
    RunSeconds(0.3f);
    EXPECT_TRUE(End().IsVisible());
    EXPECT_FALSE(Hud("GamePanel").ActiveSelf());
    EXPECT_FLOAT_EQ(Rect("EndPanel/Fail/Title").AnchoredPosition().y, authoredTitleY);
    EXPECT_FLOAT_EQ(ScaleX("EndPanel/Fail/ContinueButton"), 1);
    EXPECT_EQ(Rect("EndPanel/Fail/ContinueButton").AnchoredPosition(), buttonPlace);
    EXPECT_FALSE(Hud(SUCCESS_ROOT).ActiveSelf());
}

TEST_F(HudTest, TheContinueButtonRestartsTheSceneAndKeepsTheMoney) {
    Game().AddMoney(12);
    RunSeconds(0.4f);
    LevelManager::instance->Fail();
    // The button grows from scale 0 and cannot be tapped until it has a size, so the test waits
    // out the whole entrance.
    RunSeconds(0.6f);
    // The id is a plain value, so it can still be compared once the panel it came from is gone.
    const platform::ObjectId oldPanel = Game().Id();

    Tap("EndPanel/Fail/ContinueButton");
    RunFrames(1); // the frame that carries out the load

    // Loading replaces the manager, so the new one is checked before the helpers below go through
    // it.
    ASSERT_TRUE(UIManager::instance);
    EXPECT_NE(Game().Id(), oldPanel) << "the scene was rebuilt";
    EXPECT_EQ(GameManager::instance->money, 12);
    EXPECT_EQ(MoneyLabel(), "12");
    EXPECT_TRUE(Hud("GamePanel").ActiveInHierarchy());
    EXPECT_FALSE(Hud("EndPanel").ActiveSelf());
}

// --- money counter ------------------------------------------------------------------------------------

TEST_F(HudTest, MoneyCountsUpOverAThirdOfASecondWhileTheCoinPanelPunches) {
    Game().AddMoney(10);
    EXPECT_EQ(GameManager::instance->money, 10) << "the balance changes at once";
    // The fallback of -1 sets a missing entry apart from a stored number.
    EXPECT_EQ(CrashSnapshot()->GetInt("money", -1), 10) << "and is flushed to disk";

    RunSeconds(0.15f);
    const int midway = std::stoi(MoneyLabel());
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 10);
    EXPECT_GT(ScaleX(COIN), 1.05f) << "the punch is under way";

    // The two waits add up to 0.35 seconds, just over the third of a second that the count takes.
    RunSeconds(0.2f);
    EXPECT_EQ(MoneyLabel(), "10");
    EXPECT_FLOAT_EQ(ScaleX(COIN), 1) << "the punch has returned";
}

TEST_F(HudTest, QuickPickUpsEachLandOnTheirTargetAndTheLabelEndsAtTheBalance) {
    for (int piece = 1; piece <= 3; ++piece) {
        // No frame runs between the call and the check, so the label shows where the interrupted
        // count was set down: 0, then 1, then 2. A count dropped halfway would leave an older
        // number.
        Game().AddMoney(1);
        // The count before this one was completed onto its own target, so the label never skips one.
        EXPECT_EQ(MoneyLabel(), std::to_string(piece - 1));
        // Two frames are far shorter than one count, so the next pick-up always finds the last one
        // still running.
        RunFrames(2);
    }
    RunSeconds(0.4f);
    EXPECT_EQ(MoneyLabel(), "3");
    EXPECT_EQ(GameManager::instance->money, 3);
    // Each new punch interrupts the one before. The scale has to return to exactly 1, or the panel
    // would grow a little with every quick pick-up.
    EXPECT_FLOAT_EQ(ScaleX(COIN), 1);
}

TEST_F(HudTest, PaymentsCountDownAndADebtShowsItsSign) {
    Game().AddMoney(30);
    RunSeconds(0.4f);
    Game().AddMoney(-25);
    RunSeconds(0.15f);
    const int midway = std::stoi(MoneyLabel());
    // The payment takes 30 down to 5, so halfway the label lies strictly between the two.
    EXPECT_GT(midway, 5);
    EXPECT_LT(midway, 30);
    RunSeconds(0.2f);
    EXPECT_EQ(MoneyLabel(), "5");

    Game().AddMoney(-8);
    RunSeconds(0.4f);
    // From 5, a payment of 8 leaves -3. Neither the balance nor the label stops at 0.
    EXPECT_EQ(MoneyLabel(), "-3");
    EXPECT_EQ(GameManager::instance->money, -3);
}

TEST_F(HudTest, TheRestartButtonReloadsTheSceneWithTheSameBalance) {
    Game().AddMoney(4);
    RunSeconds(0.4f);
    const platform::ObjectId oldManager = Ui().Id();
    Tap(RESTART);
    RunFrames(1);
    ASSERT_TRUE(UIManager::instance);
    EXPECT_NE(Ui().Id(), oldManager);
    EXPECT_EQ(MoneyLabel(), "4");
}

TEST_F(HudTest, TappingAButtonThatIsNotInteractableDoesNothing) {
    Hud(RESTART).GetComponent<platform::Button>()->interactable = false;
    const platform::ObjectId manager = Ui().Id();
    Tap(RESTART);
    // A reload needs a frame after the tap to take effect, so two more are run before its absence
    // is taken as proof.
    RunFrames(2);
    EXPECT_EQ(Ui().Id(), manager) << "no reload";

    // A hidden toggle (scale 0) cannot be hit, so the setting stays.
    Tap(SOUND);
    // The settings menu was not opened in this test, so the toggle is still at scale 0 where the
    // tap lands.
    EXPECT_TRUE(DataManager::instance->sound);
}

TEST_F(HudTest, TheCarriedResourceCounterShowsEachKindWithItsIcon) {
    StackerPanel& counter = *Game().stackerPanel;
    counter.Add(CompoundBase::CompoundType::wood);
    counter.Add(CompoundBase::CompoundType::wood);
    counter.Add(CompoundBase::CompoundType::iron);
    // The wait covers the entrance animation, so the scale of 1 below is the final one.
    RunSeconds(0.6f);
    const struct {
        const char* kind;
        const char* count;
    } shown[] = {{"wood", "2"}, {"iron", "1"}};
    for (const auto& s : shown) {
        SCOPED_TRACE(s.kind);
        const std::string holder = std::string("GamePanel/StackerPanel/") + s.kind;
        EXPECT_TRUE(Hud(holder).ActiveInHierarchy());
        EXPECT_FLOAT_EQ(ScaleX(holder), 1);
        EXPECT_EQ(Hud(holder + "/Icon").GetComponent<platform::Image>()->sprite->name, s.kind);
        // Two pieces of wood share one holder with the count 2, while iron gets a holder of its
        // own.
        EXPECT_EQ(Hud(holder).GetComponent<CompoundHolder>()->counter->RenderedText(), s.count);
    }
    counter.Remove(CompoundBase::CompoundType::iron);
    RunSeconds(0.6f);
    // Taking away the last piece of a kind hides its holder, and the other kind stays.
    EXPECT_FALSE(Hud("GamePanel/StackerPanel/iron").ActiveSelf());
    EXPECT_TRUE(Hud("GamePanel/StackerPanel/wood").ActiveSelf());
}

// --- settings -----------------------------------------------------------------------------------------

TEST_F(HudTest, TheTogglesStartTuckedBehindTheSettingsButtonShowingTheSavedSettings) {
    // The settings button's own place is the reference, as the closed toggles sit exactly on it,
    // with scale and alpha at 0.
    const Vector2 hiddenAt = Rect(SETTINGS).AnchoredPosition();
    for (const char* toggle : {SOUND, VIBRATION}) {
        SCOPED_TRACE(toggle);
        EXPECT_FLOAT_EQ(ScaleX(toggle), 0);
        EXPECT_EQ(Rect(toggle).AnchoredPosition(), hiddenAt);
    }
    const SettingsPanel& settings = *Hud("GamePanel/SettingsPanel").GetComponent<SettingsPanel>();
    EXPECT_FALSE(settings.isOpen);
    EXPECT_EQ(settings.soundImg->sprite->name, content::SpriteNames::SOUND_ON);
    EXPECT_EQ(settings.vibrationImg->sprite->name, content::SpriteNames::VIBRATION_ON);
    EXPECT_FLOAT_EQ(settings.soundImg->color.a, 0);
    EXPECT_FLOAT_EQ(settings.vibrationImg->color.a, 0);
}

TEST_F(HudTest, OpeningSpinsTheGearAndPopsTheTogglesOutToTheirPlaces) {
    const SettingsPanel& settings = *Hud("GamePanel/SettingsPanel").GetComponent<SettingsPanel>();
    Tap(SETTINGS);
    EXPECT_TRUE(settings.isOpen);
    RunSeconds(0.1f);
    // The angle is read back in the range 0 to 360, so a third of the turn, -120 degrees, shows as
    // 240. Values near 0 or 360 would mean that the turn has not begun or is already over.
    const float turned =
        Hud("GamePanel/SettingsPanel/SettingsButton/SettingsIcon").GetTransform().LocalEulerAngles().z;
    EXPECT_GT(turned, 1) << "the gear turns clockwise: -360 degrees, read back in 0..360";
    EXPECT_LT(turned, 359);

    RunSeconds(0.35f);
    // The name can mislead: soundStartPos is where the toggle sits when the menu is open, not the
    // place behind the button where it begins.
    EXPECT_EQ(Rect(SOUND).AnchoredPosition(), settings.soundStartPos);
    EXPECT_EQ(Rect(VIBRATION).AnchoredPosition(), settings.vibrationStartPos);
    EXPECT_NE(settings.soundStartPos, settings.vibrationStartPos);
    EXPECT_FLOAT_EQ(ScaleX(SOUND), 1);
    EXPECT_FLOAT_EQ(settings.soundImg->color.a, 1);
    EXPECT_FLOAT_EQ(settings.vibrationImg->color.a, 1);
}

TEST_F(HudTest, TheSoundToggleSavesItsSettingAndMutesEverySound) {
    Tap(SETTINGS);
    // The toggles can be hit only once they have grown, so the menu has to finish opening before
    // the taps.
    RunSeconds(0.4f);
    const SoundManager& sounds = *SoundManager::instance;
    // With a single sound, the loops below could not tell whether each source gets back its own
    // volume or a shared one.
    ASSERT_GE(sounds.sounds.size(), 2u);

    Tap(SOUND);
    EXPECT_FALSE(DataManager::instance->sound);
    EXPECT_EQ(CrashSnapshot()->GetInt("sound", -1), 0) << "flushed at once";
    EXPECT_EQ(Hud(SOUND + std::string("/SoundIcon")).GetComponent<platform::Image>()->sprite->name,
              content::SpriteNames::SOUND_OFF);
    for (const OrvoTemplate::Sound& sound : sounds.sounds) {
        SCOPED_TRACE(sound.name);
        ASSERT_TRUE(sound.source);
        EXPECT_FLOAT_EQ(sound.source->volume, 0);
    }

    Tap(SOUND);
    EXPECT_TRUE(DataManager::instance->sound);
    EXPECT_EQ(CrashSnapshot()->GetInt("sound", -1), 1);
    for (const OrvoTemplate::Sound& sound : sounds.sounds) {
        SCOPED_TRACE(sound.name);
        // Muting sets only the source's volume. The sound's own volume field is untouched and is
        // what the source is set back to.
        EXPECT_FLOAT_EQ(sound.source->volume, sound.volume) << "each sound gets its own volume back";
    }
}

TEST_F(HudTest, TheVibrationToggleSavesItsSettingAndSwapsItsIcon) {
    Tap(SETTINGS);
    RunSeconds(0.4f);
    Tap(VIBRATION);
    // Both settings start switched on, so one tap turns this one off, and the stored 0 is told
    // apart from a missing entry by the fallback of -1.
    EXPECT_FALSE(DataManager::instance->vibration);
    EXPECT_EQ(CrashSnapshot()->GetInt("vibration", -1), 0);
    EXPECT_EQ(Hud(VIBRATION + std::string("/VibrationIcon")).GetComponent<platform::Image>()->sprite->name,
              content::SpriteNames::VIBRATION_OFF);
    EXPECT_TRUE(DataManager::instance->sound) << "the other setting is left alone";
}

TEST_F(HudTest, TwoQuickPressesOfTheSettingsButtonEndClosed) {
    Tap(SETTINGS);
    // Three frames leave the opening animation well under way, so the second press has to take
    // over from it. The checks on scale and alpha would catch an opening animation that keeps
    // running and wins at the end.
    RunFrames(3);
    Tap(SETTINGS);
    RunSeconds(0.5f);
    const SettingsPanel& settings = *Hud("GamePanel/SettingsPanel").GetComponent<SettingsPanel>();
    EXPECT_FALSE(settings.isOpen);
    for (const char* toggle : {SOUND, VIBRATION}) {
        SCOPED_TRACE(toggle);
        EXPECT_FLOAT_EQ(ScaleX(toggle), 0);
    }
    EXPECT_FLOAT_EQ(settings.soundImg->color.a, 0);
    EXPECT_FLOAT_EQ(settings.vibrationImg->color.a, 0);
}

TEST_F(HudTest, SavedSettingsAreShownAndAppliedOnTheNextLaunch) {
    Tap(SETTINGS);
    RunSeconds(0.4f);
    Tap(SOUND);
    Tap(VIBRATION);
    // The tutorial is still unfinished, which would wipe the store on the next launch.
    platform::Prefs::SetInt("tutorial", 1);

    // The settings have to survive in the store, and the new scene must apply them as it starts:
    // nothing is tapped after this point, yet both icons and all volumes are already switched.
    NewEngine();
    ASSERT_TRUE(StartIsland());
    const SettingsPanel& settings = *Hud("GamePanel/SettingsPanel").GetComponent<SettingsPanel>();
    EXPECT_EQ(settings.soundImg->sprite->name, content::SpriteNames::SOUND_OFF);
    EXPECT_EQ(settings.vibrationImg->sprite->name, content::SpriteNames::VIBRATION_OFF);
    for (const OrvoTemplate::Sound& sound : SoundManager::instance->sounds)
        EXPECT_FLOAT_EQ(sound.source->volume, 0) << sound.name;
}

TEST_F(HudTest, ButtonsPlayThePressSound) {
    // This points into the manager's own list, so it holds as long as the scene is not rebuilt.
    // Opening the settings does not rebuild it.
    const OrvoTemplate::Sound* press = nullptr;
    for (const OrvoTemplate::Sound& sound : SoundManager::instance->sounds)
        if (sound.name == content::SoundNames::PRESS) press = &sound;
    ASSERT_TRUE(press);
    // The silence before the tap is checked as well, so the sound playing afterwards must come
    // from the press.
    EXPECT_FALSE(press->source->IsPlaying());
    Tap(SETTINGS);
    EXPECT_TRUE(press->source->IsPlaying());
}

} // namespace
