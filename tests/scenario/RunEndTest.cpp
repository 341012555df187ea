// The end of a run on the real island: the end panel tells the wave reached, this run's kills and the
// best wave of any run (saved under its own key) above TRY AGAIN.
#include "tests/support/PlayedIsland.h"

#include "game/player/PlayerController.h"
#include "game/ui/EndPanel.h"
#include "game/ui/UIManager.h"
#include "game/waves/Enemy.h"
#include "game/waves/LevelContainer.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

namespace {

using OrvoTemplate::UIManager;
using platform::Prefs;

class RunEndTest : public testing_support::PlayedIsland {
protected:
    // Every enemy of the running wave takes a killing bullet.
    int KillTheWave() {
        int killed = 0;
        for (Enemy* enemy : FindAll<Enemy>())
            if (enemy->health > 0 && enemy->GetSceneObject().ActiveInHierarchy()) {
                enemy->DealDamage(enemy->health);
                ++killed;
            }
        return killed;
    }
};

struct BestCase {
    const char* name;
    int savedBest;
    int shownBest; // the third wave is started, cleared, and the fourth is fought when the end comes
};

class RunEndBest : public RunEndTest, public ::testing::WithParamInterface<BestCase> {};

TEST_P(RunEndBest, TheEndPanelTellsTheWaveTheKillsAndTheBestWaveAboveTryAgain) {
    const BestCase& c = GetParam();
    ASSERT_TRUE(StartReturning({}, {{"current_level", 2}, {LevelContainer::BEST_WAVE, c.savedBest}}));
    ASSERT_TRUE(StartWaveFromThePad());
    RunFrames(5);
    int kills = KillTheWave();
    ASSERT_TRUE(RunUntil([&] { return !Level().isWaveActive(); }, 2)) << "the third wave is cleared";
    RunSeconds(1);
    ASSERT_TRUE(StartWaveFromThePad());
    RunFrames(5);
    for (Enemy* enemy : FindAll<Enemy>())
        if (enemy->health > 0) {
            enemy->DealDamage(enemy->health); // one of the fourth wave falls
            ++kills;
            break;
        }
    Pc().Damage(PlayerController::MAX_HEALTH);
    RunSeconds(1.5f);

    const OrvoTemplate::EndPanel& end = *UIManager::instance->endPanel;
    ASSERT_TRUE(end.fail.stats);
    EXPECT_TRUE(end.fail.stats->GetSceneObject().ActiveInHierarchy());
    EXPECT_EQ(end.fail.stats->text, "WAVE 4\nKILLS " + std::to_string(kills) + "\n<color=#FFD54A>BEST WAVE " +
                                        std::to_string(c.shownBest) + "</color>");
    EXPECT_EQ(Prefs::GetInt(LevelContainer::BEST_WAVE), c.shownBest) << "what it shows is saved";
    const platform::RectTransform& stats = platform::RectTransform::Ensure(end.fail.stats->GetSceneObject());
    const platform::RectTransform& button = *end.fail.continueButton;
    EXPECT_GT(stats.WorldRect().Min().y, button.WorldRect().Max().y) << "above TRY AGAIN";

    RestartIsland();
    EXPECT_EQ(Prefs::GetInt(LevelContainer::BEST_WAVE), c.shownBest) << "kept across runs";
}

INSTANTIATE_TEST_SUITE_P(Best, RunEndBest,
                         ::testing::Values(BestCase{"anEarlierRunWentFurther", 7, 7},
                                           BestCase{"thisRunIsTheBest", 2, 4}, BestCase{"theFirstRun", 0, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
