// The tutorial in the snapshot: which step waits, how far the chain is, and where the goal arrow leads,
// on the real island and on small hand-made chains.
#include "app/AppOptions.h"
#include "app/StateSnapshot.h"
#include "tests/support/GameFixture.h"

#include "content/TutorialChain.h"
#include "game/flow/LevelManager.h"
#include "game/tutorial/TutorialObject.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningPanel.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using json = nlohmann::json;
using platform::SceneObject;
namespace N = content::TutorialNames;

namespace {

// Takes a new snapshot at every call and returns only its tutorial section, so a test has to call
// it again after frames have run. A line that does not parse is recorded as a failure and gives a
// null json.
json Tutorial() {
    const json parsed = json::parse(StateSnapshot::Standard().ToJson(), nullptr, false);
    EXPECT_FALSE(parsed.is_discarded());
    return parsed.is_discarded() ? json() : parsed["tutorial"];
}

class TutorialSnapshotTest : public testing_support::GameFixture {};

TEST_F(TutorialSnapshotTest, AFirstRunReportsItsStepProgressAndTheGoalArrowsTarget) {
    ASSERT_TRUE(StartIsland());
    json t = Tutorial();
    EXPECT_EQ(t["step"], N::FIRST_STEP);
    EXPECT_EQ(t["completed"], 0);
    EXPECT_EQ(t["total"], 10);
    EXPECT_EQ(t["over"], false);
    EXPECT_TRUE(t["goal"].is_null());
    EXPECT_TRUE(t["goalPosition"].is_null());

    RunFrames(4 * 60); // the first text has had its time
    t = Tutorial();
    EXPECT_EQ(t["step"], N::CHOP_WOOD);
    EXPECT_EQ(t["completed"], 1);
    // The expected target is read from the live warning panel, so the test does not depend on
    // which object the step points to.
    const platform::Transform* goal = OrvoTemplate::UIManager::instance->gamePanel->warningPanel->goal.Get();
    ASSERT_TRUE(goal);
    EXPECT_EQ(t["goal"], goal->GetSceneObject().name);
    const platform::Vector3 at = goal->Position();
    // The comparison is exact, so each coordinate has to survive being printed and parsed again
    // without rounding.
    EXPECT_EQ(t["goalPosition"], json::array({at.x, at.y, at.z}));
}

TEST_F(TutorialSnapshotTest, AFinishedTutorialIsOverWithNothingWaiting) {
    // The mark has to be in the store before the island starts. With it set the section reports no
    // steps at all, a total of 0 rather than the 10 of a first run.
    store->SetInt("tutorial", 1);
    ASSERT_TRUE(StartIsland());
    const json t = Tutorial();
    EXPECT_EQ(t, json::parse(R"({"step":"","completed":0,"total":0,"over":true,"goal":null,
                                  "goalPosition":null})"));
}

// Steps made by hand, each with its counters as a run would have left them.
struct Counts {
    const char* name;
    // A total of 0 means that the step has not begun. With completed below total the step is
    // waiting, and with both equal and above 0 it has finished.
    int total, completed;
};
struct ChainCase {
    const char* name;
    std::vector<Counts> steps;
    bool loopToFirst;
    const char* step;
    int completed;
    bool over;
};

class TutorialSnapshotChain : public ::testing::TestWithParam<ChainCase> {
protected:
    platform::Engine engine;
};

TEST_P(TutorialSnapshotChain, ReadsTheChainAsItStands) {
    const ChainCase& c = GetParam();
    auto* level = SceneObject::Create("LevelManager")->AddComponent<OrvoTemplate::LevelManager>();
    std::vector<TutorialObject*> steps;
    for (const Counts& counts : c.steps) {
        auto* step = SceneObject::Create(counts.name)->AddComponent<TutorialObject>();
        step->totalTutorial = counts.total;
        step->completedTutorial = counts.completed;
        if (!steps.empty()) steps.back()->nextTutorial = step;
        steps.push_back(step);
    }
    // Without the loop the last step keeps its default nextTutorial, which ends the chain.
    if (c.loopToFirst) steps.back()->nextTutorial = steps.front();
    level->startTutorial = steps.front();
    const json t = Tutorial();
    EXPECT_EQ(t["step"], c.step);
    EXPECT_EQ(t["completed"], c.completed);
    EXPECT_EQ(t["total"], static_cast<int>(c.steps.size())) << "each step once, also round a loop";
    EXPECT_EQ(t["over"], c.over);
    EXPECT_TRUE(t["goal"].is_null()) << "no warning layer, no goal";
}

// In secondWaits A stands at 2 of 2 and B at 1 of 3, so B is the waiting step and one is
// completed. In notStarted every step has 0 of 0: the counters are equal, yet nothing counts as
// completed and the tutorial is not over. The loop case points B back to A and must still give a
// total of 2.
INSTANTIATE_TEST_SUITE_P(
    Chains, TutorialSnapshotChain,
    ::testing::Values(ChainCase{"notStarted", {{"A", 0, 0}, {"B", 0, 0}}, false, "", 0, false},
                      ChainCase{"secondWaits", {{"A", 2, 2}, {"B", 3, 1}, {"C", 0, 0}}, false, "B", 1, false},
                      ChainCase{"lastRan", {{"A", 1, 1}, {"B", 2, 2}}, false, "", 2, true},
                      ChainCase{"loopWaitsAtItsSecond", {{"A", 1, 1}, {"B", 1, 0}}, true, "B", 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The line break and spaces around the name make sure that it heads a line of its own and is not
// just a word in some sentence.
TEST(TutorialSnapshotHelp, TheSectionIsListedInTheHelp) {
    EXPECT_NE(std::string(AppOptions::Usage()).find("\n  tutorial "), std::string::npos);
}

} // namespace
