// The tuning files: the balance file is read completely, every mistake names the file, the field and
// the reason, and a bad file leaves the game on its built-in numbers instead of stopping it. The
// numbers reach the island that a player walks on: trees, the processing building and the enemies.
#include "tests/support/PlayedIsland.h"

#include "content/Balance.h"
#include "content/Content.h"
#include "content/Enemy.h"
#include "game/economy/CompoundBase.h"
#include "game/economy/IronBuilding.h"
#include "game/economy/Stacker.h"
#include "game/economy/Tree.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/waves/Enemy.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/navigation/NavAgent.h"
#include "platform/prefs/Prefs.h"
#include "tests/support/ShippedContent.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Kind = CompoundBase::CompoundType;

// Base text for the file tests and the island tests. The bad cases are made by cutting exact
// substrings out of it, so its spacing and key order matter as much as its values. The island
// tests count on the numbers too: two chops fell a tree, and two hits of 25 use up a health of 50.
const char* GOOD = R"({
  "trees": {"maxHealth": 2, "respawnTime": 4},
  "processing": {"transferInterval": 0.5},
  "enemies": [{"name": "Grunt", "health": 50, "damage": 20, "speed": 2, "moneyDrop": 3}]
})";

// Changes the first match only and works on its own copy, so GOOD stays as it is. When `from` is
// not found it records a failure and returns the text unchanged; otherwise a case could go on with
// a file that holds no mistake.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Tests of the loader and the registry alone: they need files on disk and an engine, but load no
// scene.
class BalanceFileTest : public testing::Test {
protected:
    // The bad files are expected to log errors, so echoing is off during a test. The switch is
    // static and does not belong to this fixture, which is why TearDown turns it on again.
    void SetUp() override { platform::Log::SetEcho(false); }
    void TearDown() override { platform::Log::SetEcho(true); }
    // The stream is a temporary: it is flushed and closed at the end of its statement, before the
    // path reaches a loader. With the default name a later call overwrites the earlier file.
    fs::path Write(const std::string& text, const char* name = "balance.json") {
        const fs::path file = dir / name;
        std::ofstream(file) << text;
        return file;
    }

    platform::Engine engine;
    testing_support::TempDir dir{"balance"};
};

TEST_F(BalanceFileTest, TheShippedFileLoadsAndAGoodFileIsReadCompletely) {
    content::Balance shipped;
    std::string error;
    EXPECT_TRUE(
        content::LoadBalance(fs::path(ISLEHOLD_SOURCE_DIR) / "content/data/balance.json", shipped, error))
        << error;

    content::Balance balance;
    ASSERT_TRUE(content::LoadBalance(Write(GOOD), balance, error)) << error;
    EXPECT_EQ(balance.trees.maxHealth, 2);
    EXPECT_FLOAT_EQ(balance.trees.respawnTime, 4);
    EXPECT_FLOAT_EQ(balance.processing.transferInterval, 0.5f);
    // Must stop the test on failure, because indexing an empty list below would be undefined.
    ASSERT_EQ(balance.enemies.size(), 1u);
    EXPECT_EQ(balance.enemies[0].name, "Grunt");
    EXPECT_FLOAT_EQ(balance.enemies[0].health, 50);
    EXPECT_FLOAT_EQ(balance.enemies[0].damage, 20);
    EXPECT_FLOAT_EQ(balance.enemies[0].speed, 2);
    EXPECT_EQ(balance.enemies[0].moneyDrop, 3);
}

TEST_F(BalanceFileTest, AMistakeNamesTheFileTheFieldAndTheReasonAndChangesNothing) {
    struct Case {
        std::string text;
        std::string field;
        std::string reason;
    };
    // The reasons are fragments, so the rest of the wording may change. In the duplicate-name row
    // the second enemy has nothing but a name, so the error must be about the repeated name and
    // not about its missing health.
    const Case cases[] = {
        {"{\"trees\": ", "(whole file)", "not valid JSON"},
        {"[]", "(top level)", "must be an object"},
        {Replace(GOOD, R"("trees": {"maxHealth": 2, "respawnTime": 4},)", ""), "trees", "is missing"},
        {Replace(GOOD, R"("maxHealth": 2)", R"("maxHealth": 0)"), "trees.maxHealth", "at least 1"},
        {Replace(GOOD, R"("maxHealth": 2)", R"("maxHealth": 2.5)"), "trees.maxHealth", "whole number"},
        {Replace(GOOD, R"("respawnTime": 4)", R"("respawnTime": 0)"), "trees.respawnTime", "greater than 0"},
        {Replace(GOOD, R"("respawnTime": 4)", R"("respawnTime": "4")"), "trees.respawnTime", "a number"},
        {Replace(GOOD, R"("transferInterval": 0.5)", R"("transferInterval": -1)"),
         "processing.transferInterval", "greater than 0"},
        {Replace(GOOD, R"("processing": {"transferInterval": 0.5})", R"("processing": 0.5)"), "processing",
         "must be an object"},
        {Replace(GOOD, R"("health": 50, )", ""), "enemies[0].health", "is missing"},
        {Replace(GOOD, R"("damage": 20)", R"("damage": -5)"), "enemies[0].damage", "at least 0"},
        {Replace(GOOD, R"("speed": 2)", R"("speed": 1e9)"), "enemies[0].speed", "implausibly large"},
        {Replace(GOOD, R"("moneyDrop": 3)", R"("moneyDrop": -1)"), "enemies[0].moneyDrop", "at least 0"},
        {Replace(GOOD, R"("name": "Grunt", )", ""), "enemies[0].name", "is missing"},
        {Replace(GOOD, R"("moneyDrop": 3}])", R"("moneyDrop": 3}, {"name": "Grunt"}])"), "enemies[1].name",
         "is used by an earlier enemy"},
        {Replace(GOOD, R"([{"name": "Grunt", "health": 50, "damage": 20, "speed": 2, "moneyDrop": 3}])",
                 "[]"),
         "enemies", "at least one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path file = Write(c.text);
        content::Balance balance;
        // A marker that no row's text contains. With the damage of -5, for instance, the trees
        // part is valid and says 2, so a loader that wrote fields as it read them would leave 2
        // here instead of 7.
        balance.trees.maxHealth = 7;
        std::string error;
        EXPECT_FALSE(content::LoadBalance(file, balance, error));
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means "starts with" and anything else gives npos.
        EXPECT_EQ(error.rfind(file.string() + ": " + c.field + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(balance.trees.maxHealth, 7) << "a bad file changes nothing";
    }
}

// The failures run first, while this test has registered nothing, so the lookup can be required to
// return null after each of them. The good file comes last and shows that earlier failures do not
// block a later registration.
TEST_F(BalanceFileTest, ABadOrMissingFileRegistersNoNumbers) {
    for (const fs::path& file :
         {Write(Replace(GOOD, R"("speed": 2)", R"("speed": 0)")), dir / "absent.json"}) {
        SCOPED_TRACE(file.string());
        std::string error;
        EXPECT_FALSE(content::RegisterBalance(file, error));
        EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
        // Capturing starts after the failed registration, so the message found below comes from
        // the lookup itself.
        platform::LogCapture log;
        EXPECT_EQ(content::FindBalance(), nullptr) << "no numbers of the code's own stand in";
        EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "No balance registered"));
    }
    std::string error;
    EXPECT_TRUE(content::RegisterBalance(Write(GOOD), error)) << error;
    ASSERT_NE(content::FindBalance(), nullptr);
    EXPECT_EQ(content::FindBalance()->enemies[0].moneyDrop, 3);
}

// The island built on GOOD's numbers instead of the shipped ones.
class BalanceIslandTest : public testing_support::PlayedIsland {
protected:
    // The order matters. Saved values go in before the scene loads, the shipped content is
    // registered before the test's balance so that the balance replaces its numbers, and the enemy
    // is registered again after that. A balance that fails to load is recorded as a failure but
    // does not stop the start; the result tells only whether the level manager and its player
    // exist.
    bool StartOnBalance(const std::string& text, SavedStrings strings = {}) {
        platform::Prefs::SetInt("tutorial", 1);
        for (const auto& [key, value] : strings)
            platform::Prefs::SetString(key, value);
        if (!content::RegisterContent(testing_support::ShippedContent())) return false;
        const fs::path file = dir / "balance.json";
        std::ofstream(file) << text;
        std::string error;
        EXPECT_TRUE(content::RegisterBalance(file, error)) << error;
        content::RegisterEnemy(); // the template takes its numbers when it is made
        platform::SceneManager::LoadScene(content::ISLAND_SCENE);
        RunFrames(1);
        return OrvoTemplate::LevelManager::instance && OrvoTemplate::LevelManager::instance->pc;
    }
    // Adds one for each active piece of the kind, wherever it is: on the back, in flight or on the
    // ground. Inactive pieces are left out.
    int Pieces(Kind kind) const {
        int count = 0;
        for (CompoundBase* piece : FindAll<CompoundBase>())
            count += piece->compoundType == kind && piece->GetSceneObject().ActiveInHierarchy();
        return count;
    }

    testing_support::TempDir dir{"balanceisland"};
};

TEST_F(BalanceIslandTest, ATreeFallsAfterItsChopsAndGrowsBackAfterItsTime) {
    ASSERT_TRUE(StartOnBalance(GOOD));
    Tree* tree = Nearest(FindAll<Tree>());
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(WalkInto(tree->GetSceneObject()));
    LiftFinger();
    ASSERT_TRUE(RunUntil([&] { return tree->health <= 0; }, 10));
    // Taken at the last chop. The second that runs next, while the pieces come out, is therefore
    // part of the four seconds measured below.
    const float felled = Now();
    RunSeconds(1);
    EXPECT_EQ(Pieces(Kind::wood), 2) << "two chops, two pieces";
    EXPECT_FALSE(tree->GetSceneObject().ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return tree->GetSceneObject().ActiveSelf(); }, 10));
    EXPECT_NEAR(Now() - felled, 4, 0.1f) << "it grows back after its own time";
    EXPECT_EQ(tree->health, 2);
}

TEST_F(BalanceIslandTest, TheProcessingBuildingTakesAPieceEveryIntervalOfItsData) {
    // Three entries in the saved stack put three pieces on the back. One goes on arrival, leaving
    // two, and the others should follow 0.5 and 1.0 seconds later.
    ASSERT_TRUE(StartOnBalance(GOOD, {{Stacker::STACK_SAVE, "0,0,0"}}));
    IronBuilding* building = Nearest(FindAll<IronBuilding>());
    ASSERT_NE(building, nullptr);
    ASSERT_TRUE(WalkInto(building->GetSceneObject()));
    Stacker& stack = *Pc().stacker;
    LiftFinger();
    const float start = Now();
    EXPECT_EQ(stack.stackParent->ChildCount(), 2u) << "the first piece goes at once";
    ASSERT_TRUE(RunUntil([&] { return stack.stackParent->ChildCount() == 1; }, 2));
    EXPECT_NEAR(Now() - start, 0.5f, FRAME + 1e-4f);
    ASSERT_TRUE(RunUntil([&] { return stack.stackParent->ChildCount() == 0; }, 2));
    // Each interval can end up to a frame late, so one frame is allowed after the first and two
    // after the second. The 1e-4 covers float rounding.
    EXPECT_NEAR(Now() - start, 1.0f, 2 * FRAME + 1e-4f);
}

TEST_F(BalanceIslandTest, TheWavesEnemiesHaveTheirHealthSpeedAndDamageAndAKillDropsTheirCoins) {
    ASSERT_TRUE(StartOnBalance(GOOD)); // unarmed: nothing shoots them
    LevelContainer& level = *OrvoTemplate::LevelManager::instance->level;
    ASSERT_NE(level.levelStarter, nullptr);
    ASSERT_TRUE(WalkInto(level.levelStarter->GetSceneObject()));
    LiftFinger();
    // The pad has to be rested on for TIME_LENGTH before the wave starts; the half second is
    // slack.
    ASSERT_TRUE(RunUntil([&] { return level.isWaveActive(); }, LevelStarter::TIME_LENGTH + 0.5f));
    RunFrames(1);
    // At least two, because the first is killed below and the wave must still be active
    // afterwards.
    ASSERT_GE(level.spawnParent->ChildCount(), 2u);
    Enemy* enemy = level.spawnParent->GetChild(0)->GetSceneObject().GetComponent<Enemy>();
    ASSERT_NE(enemy, nullptr);
    EXPECT_FLOAT_EQ(enemy->startSpeed, 2) << "it chases at the data's speed";
    EXPECT_FLOAT_EQ(enemy->health, 50) << "a clone of the template the data names, not the shipped one";

    // No frame runs between this reading and the check, so nothing but the one swing can change
    // the health.
    const float health = Pc().health;
    enemy->DamagePlayer(); // what its swing calls
    EXPECT_FLOAT_EQ(Pc().health, health - 20);

    // Counted as a difference, so coins that already exist do not matter. The hits take the health
    // from 50 to 25 and then to 0, and since no frame runs in between, no coin can be picked up
    // before it is counted.
    const int coins = Pieces(Kind::money);
    enemy->DealDamage(25);
    EXPECT_EQ(Pieces(Kind::money), coins) << "one hit of 25 leaves it at 25";
    enemy->DealDamage(25);
    EXPECT_EQ(Pieces(Kind::money), coins + 3) << "the second hit kills; three coins hop out";
    EXPECT_TRUE(level.isWaveActive()) << "the others are still coming";
}

} // namespace
