// Waves on the real island, headless, played only with a finger: rest on the pad to start a wave, let
// the guns do their work, and watch what a player sees: the pad's text, the enemy counter, the bridge,
// the money, the saved wave number; and a character without guns who dies and finds the same wave
// offered again after the restart.
#include "tests/support/PlayedIsland.h"

#include "game/economy/CompoundBase.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/services/PoolManager.h"
#include "game/ui/EndPanel.h"
#include "game/ui/EnemyCountPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/waves/Enemy.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "game/waves/MainIsland.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Text.h"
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

class WaveScenarioTest : public testing_support::PlayedIsland {
protected:
    // This hides the base method and adds a check of the level and its pad. Tests wrap the call in
    // ASSERT_TRUE, which stops them before Level() or Pad() is used without one.
    bool StartReturning(SavedStrings strings = {}, SavedInts ints = {}) {
        if (!PlayedIsland::StartReturning(strings, ints)) return false;
        const bool ready = LevelManager::instance->level && LevelManager::instance->level->levelStarter;
        EXPECT_TRUE(ready) << "the level knows its character, its waves and its pad";
        return ready;
    }
    std::string PadText() const { return Pad().waveText ? Pad().waveText->text : "(no text)"; }
    std::string CounterText() const {
        EnemyCountPanel* counter = UIManager::instance->gamePanel->enemyCountPanel.Get();
        return counter && counter->counterText ? counter->counterText->text : "(no counter)";
    }
    // Enemies are counted as children of the spawn parent, so the number drops when one leaves it,
    // not when its health runs out.
    int Alive() const {
        return Level().spawnParent ? static_cast<int>(Level().spawnParent->ChildCount()) : 0;
    }

    // Euler angles may come back as 0 to 360, so the upper half is folded to negative values: 315
    // becomes -45, and 359.8 becomes -0.2, which still counts as near 0. NAN fails any
    // EXPECT_NEAR.
    float BridgeAngle() const {
        MainIsland* island = FindAll<MainIsland>().empty() ? nullptr : FindAll<MainIsland>().front();
        if (!island || !island->bridge) return NAN;
        float x = island->bridge->EulerAngles().x;
        return x > 180 ? x - 360 : x;
    }
    bool BridgeColliderOn() const {
        MainIsland* island = FindAll<MainIsland>().empty() ? nullptr : FindAll<MainIsland>().front();
        return island && island->bridgeCollider && island->bridgeCollider->ActiveSelf();
    }
    // A bullet in flight is active, so only inactive children count as stock. The master may be
    // among them, so the number is meant for comparing before with after, not as a count of
    // bullets.
    size_t BulletsInStock() const {
        PoolManager* pools = PoolManager::instance.Get();
        if (!pools || pools->pools.empty() || !pools->pools[0].poolParent) return 0;
        size_t stock = 0;
        Transform* parent = pools->pools[0].poolParent.Get();
        for (size_t i = 0; i < parent->ChildCount(); ++i)
            if (!parent->GetChild(i)->GetSceneObject().ActiveSelf()) ++stock;
        return stock;
    }
};

TEST_F(WaveScenarioTest, RestingOnThePadStartsTheWaveAndTwoPistolsClearItToTheNextOffer) {
    ASSERT_TRUE(
        StartReturning({{PlayerController::LEFT_GUN, "pistol"}, {PlayerController::RIGHT_GUN, "pistol"}}));
    // The total is read before the wave starts, because once the wave is cleared the same call
    // gives the size of the next one.
    const int total = Level().GetTotalEnemyCount();
    ASSERT_GT(total, 0);
    EXPECT_EQ(PadText(), "START NEXT WAVE\n" + std::to_string(total) + "/" + std::to_string(total));
    EXPECT_FALSE(UIManager::instance->gamePanel->enemyCountPanel->GetSceneObject().ActiveSelf())
        << "the counter is hidden between waves";
    EXPECT_NEAR(BridgeAngle(), 0, 0.5f);
    const size_t stock = BulletsInStock();
    ASSERT_GT(stock, 0u);
    const int moneyBefore = OrvoTemplate::GameManager::instance->money;

    ASSERT_TRUE(StartWaveFromThePad()) << "resting 1.5 s on the pad starts the wave";
    const float started = Now();
    EXPECT_EQ(PadText(), "SURVIVE THE WAVE\n" + std::to_string(total) + "/" + std::to_string(total));
    RunSeconds(0.6f);
    EXPECT_NEAR(BridgeAngle(), MainIsland::RAISED_ANGLE, 1) << "the bridge is up";
    EXPECT_TRUE(BridgeColliderOn());
    // The guns may have hit someone during the 0.6 s, so the counter is compared with the enemies
    // present now and not with the full wave.
    EXPECT_EQ(CounterText(),
              std::to_string(Alive() == total ? total : Alive()) + "/" + std::to_string(total));

    // The guns fire on their own; every kill counts down on the pad and the counter.
    std::vector<std::string> counts;
    int alive = total;
    const bool cleared = RunUntil(
        [&] {
            // The last kill ends the wave, and the pad then offers the next one. This test has to
            // come first, or the "SURVIVE THE WAVE" comparison below would fail on a wave that was
            // cleared correctly.
            if (Alive() < alive && !Level().isWaveActive()) return true;
            if (Alive() != alive) {
                alive = Alive();
                counts.push_back(CounterText());
                EXPECT_EQ(CounterText(), std::to_string(alive) + "/" + std::to_string(total));
                EXPECT_EQ(PadText(), "SURVIVE THE WAVE\n" + CounterText());
            }
            return false;
        },
        90);
    ASSERT_TRUE(cleared) << "the wave was not cleared; " << Alive() << " alive, health " << Pc().health;
    std::printf("wave of %d cleared in %.1f game seconds with %.0f health left\n", total, Now() - started,
                Pc().health);
    // The counter follows the kills in the frame they happen (two may fall in one frame), down to 0/N.
    for (const std::string& shown : counts)
        EXPECT_EQ(shown.substr(shown.find('/')), "/" + std::to_string(total)) << shown;
    EXPECT_EQ(CounterText(), "0/" + std::to_string(total));

    // The level has already moved on, so this is the second wave's total and has to match the new
    // offer on the pad.
    const int next = Level().GetTotalEnemyCount();
    EXPECT_EQ(Level().currentLevel, 1);
    EXPECT_EQ(Prefs::GetInt(LevelContainer::CURRENT_LEVEL), 1) << "the next wave is saved";
    EXPECT_EQ(PadText(), "START NEXT WAVE\n" + std::to_string(next) + "/" + std::to_string(next));
    EXPECT_TRUE(BridgeColliderOn()) << "on while the bridge falls";
    RunSeconds(1);
    EXPECT_NEAR(BridgeAngle(), 0, 0.5f) << "the bridge is down again";
    EXPECT_FALSE(BridgeColliderOn());
    RunSeconds(5.5f); // the last bullets time out
    EXPECT_EQ(BulletsInStock(), stock) << "every bullet is back in the pool";
    EXPECT_GT(OrvoTemplate::GameManager::instance->money, moneyBefore) << "kills dropped money, picked up";
}

// The saved wave is 1 and not 0, so a restart that fell back to the first wave would be noticed.
// With no guns saved, the character cannot win the wave.
TEST_F(WaveScenarioTest, AnUnarmedCharacterDiesInTheWaveAndTheRestartOffersTheSameWaveAgain) {
    ASSERT_TRUE(StartReturning({}, {{LevelContainer::CURRENT_LEVEL, 1}}));
    const int total = Level().GetTotalEnemyCount();
    ASSERT_TRUE(StartWaveFromThePad());
    ASSERT_TRUE(RunUntil([&] { return Pc().health <= 0; }, 120))
        << "the enemies reach and hurt the character";
    EXPECT_FALSE(Pc().canMove);
    RunSeconds(1);
    EXPECT_TRUE(UIManager::instance->endPanel->GetSceneObject().ActiveInHierarchy());
    EXPECT_EQ(Prefs::GetInt(LevelContainer::CURRENT_LEVEL), 1) << "an unfinished wave is not passed";

    // The restart loads the scene afresh, so level, pad and character are looked up again below.
    // Only the total is kept from before, to show that the same wave is offered.
    RestartIsland();
    ASSERT_TRUE(LevelManager::instance && LevelManager::instance->level);
    EXPECT_EQ(Level().currentLevel, 1);
    EXPECT_FALSE(Level().isWaveActive());
    EXPECT_EQ(PadText(), "START NEXT WAVE\n" + std::to_string(total) + "/" + std::to_string(total));
    EXPECT_FLOAT_EQ(Pc().health, PlayerController::MAX_HEALTH);
}

// The pad needs 1.5 s of rest. Here 1.3 s pass, a touch breaks the rest, and another second goes
// by with the finger down: over 2.3 s on the pad, but not in one piece.
TEST_F(WaveScenarioTest, MovingOffThePadBeforeTheTimeIsUpStartsNothing) {
    ASSERT_TRUE(StartReturning());
    ASSERT_TRUE(WalkInto(Pad().GetSceneObject()));
    LiftFinger();
    RunSeconds(1.3f);
    Ui().QueuePointerDown(0, Press()); // a touch of the joystick cancels
    // A queued touch is handled when a frame runs, so each one is followed by a single frame
    // before time is counted.
    RunFrames(1);
    RunSeconds(1);
    EXPECT_FALSE(Level().isWaveActive());
    Ui().QueuePointerUp(0, Press());
    RunFrames(1);
    RunSeconds(1.3f);
    EXPECT_FALSE(Level().isWaveActive()) << "resting again needs the full time";
    // The second rest now comes to about 1.7 s, past the 1.5 s needed, so the wave must have
    // started.
    RunSeconds(0.4f);
    EXPECT_TRUE(Level().isWaveActive());
}

} // namespace
