// The waves in the snapshot: the level and its pad, the living enemies, the bullet pool and the
// off-screen markers, read from the real island scene played headless.
#include "app/StateSnapshot.h"
#include "tests/support/GameFixture.h"

#include "game/flow/LevelManager.h"
#include "game/services/PoolManager.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningArrow.h"
#include "game/ui/WarningPanel.h"
#include "game/waves/Enemy.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;
using OrvoTemplate::LevelManager;
using OrvoTemplate::UIManager;
using platform::SceneObject;
using platform::Transform;

namespace {

// Plays the island inside the test process, changes its objects directly and checks how the state
// snapshot reports them. StartIsland brings up the scene, the fixture's helpers reach the level,
// the bullet pool and the warning panel through the managers' static instances, and Dump
// serialises the current state and parses it back, with a failed expectation if the text is not
// valid JSON. The helpers dereference those instances unchecked, so they may be used only after
// StartIsland. Most changes are visible to the next Dump at once; frames are run only where the
// game itself has to act.
json Dump() {
    json parsed = json::parse(StateSnapshot::Standard().ToJson(), nullptr, false);
    EXPECT_FALSE(parsed.is_discarded());
    return parsed;
}

// The offered wave's total as the table gives it: entry j of its spawn amounts for every spawner j.
int TableTotal(const LevelContainer& level) {
    // The sign is tested before the cast, as a negative level would turn into a huge index. A
    // level outside the table counts as no enemies.
    if (level.currentLevel < 0 || static_cast<size_t>(level.currentLevel) >= level.levels.size()) return 0;
    const std::vector<int>& amounts = level.levels[static_cast<size_t>(level.currentLevel)].spawnAmounts;
    int total = 0;
    // Amounts without a spawner are not counted: {3, 2, 4} with two spawners gives 5.
    for (size_t j = 0; j < std::min(amounts.size(), level.spawners.size()); ++j)
        total += amounts[j];
    return total;
}

// The marker on `object`, made one if the scene has not made it so yet.
WarningArrow& Marker(SceneObject& object) {
    // A marker that is already there is reused, so calling this twice on one object does not add a
    // second component.
    WarningArrow* arrow = object.GetComponent<WarningArrow>();
    if (!arrow) arrow = object.AddComponent<WarningArrow>();
    // An icon that is already wired stays; otherwise the first child becomes the icon. An object
    // without children keeps none, and Place then fails its assertion.
    if (!arrow->warningIcon && object.GetTransform().ChildCount() > 0)
        arrow->warningIcon = object.GetTransform().GetChild(0);
    return *arrow;
}

// Needs a marker with an icon. The assertion leaves only this function, not the test that called
// it.
void Place(WarningArrow& arrow, platform::Vector2 position, float iconDegrees) {
    platform::RectTransform::Ensure(arrow.GetSceneObject()).SetAnchoredPosition(position);
    ASSERT_TRUE(arrow.warningIcon);
    arrow.warningIcon->SetEulerAngles({0, 0, iconDegrees});
}

class WaveSnapshotTest : public testing_support::GameFixture {
protected:
    LevelContainer& Level() const { return *LevelManager::instance->level; }
    WarningPanel& Warnings() const { return *UIManager::instance->gamePanel->warningPanel; }
    // Pool 0 holds the bullets, the same index that the tests pass to GetObjFromPool.
    PoolManager::Pool& BulletPool() const { return PoolManager::instance->pools[0]; }

    // The level's spawn parent, given one where the scene has none yet.
    Transform& SpawnParent() const {
        // A parent made here is stored in the level, so the snapshot finds it and later calls
        // return the same one.
        LevelContainer& level = Level();
        if (!level.spawnParent) level.spawnParent = &SceneObject::Create("Enemies")->GetTransform();
        return *level.spawnParent;
    }

    // The enemy belongs to the wave only because it hangs under the spawn parent; the component
    // alone is not enough.
    SceneObject& AddEnemy(const platform::Vector3& position, float health) const {
        SceneObject* enemy = SceneObject::Create("Enemy", &SpawnParent());
        enemy->GetTransform().SetPosition(position);
        enemy->AddComponent<Enemy>()->health = health;
        return *enemy;
    }
};

TEST_F(WaveSnapshotTest, TheIslandOffersTheFirstWaveWithNoEnemiesAndEveryBulletInStock) {
    ASSERT_TRUE(StartIsland());
    ASSERT_TRUE(LevelManager::instance && LevelManager::instance->level);
    ASSERT_TRUE(PoolManager::instance && !PoolManager::instance->pools.empty());
    const json s = Dump();

    std::vector<std::string> keys;
    for (const auto& [key, value] : s.items())
        keys.push_back(key);
    // The fields are looked up from "shop" onwards, so new ones in front of it do not break the
    // check.
    const auto shop = std::find(keys.begin(), keys.end(), "shop");
    // Six means "shop" itself and the five names after it. If "shop" is missing the distance is 0,
    // and the test stops here before reading past the end.
    ASSERT_GE(keys.end() - shop, 6);
    EXPECT_EQ(std::vector<std::string>(shop + 1, shop + 6),
              (std::vector<std::string>{"wave", "enemies", "bullets", "warnings", "goal"}));

    const LevelContainer& level = Level();
    const json& wave = s["wave"];
    ASSERT_TRUE(wave.is_object()) << wave;
    EXPECT_EQ(wave["currentLevel"], 0) << "a first run offers the first wave";
    EXPECT_EQ(wave["totalEnemies"], TableTotal(level));
    EXPECT_EQ(wave["isWaveActive"], false);
    EXPECT_EQ(wave["alive"], 0);
    EXPECT_EQ(wave["waves"], level.levels.size());
    EXPECT_EQ(wave["number"], 1) << "counted over the save";
    EXPECT_EQ(wave["cycle"], 0);
    // The scene may have no pad, or a pad without text. Both are accepted, as long as the snapshot
    // then says null.
    const LevelStarter* pad = level.levelStarter.Get();
    if (pad && pad->waveText) {
        // No enemy has fallen yet, so both numbers are the full total: a wave of 12 reads 12/12.
        const std::string total = std::to_string(TableTotal(level));
        EXPECT_EQ(wave["padText"], "START NEXT WAVE\n" + total + "/" + total);
    } else {
        EXPECT_TRUE(wave["padText"].is_null()) << "no pad, no text";
    }

    EXPECT_EQ(s["enemies"], json::array());

    // Child 0 of the stock is the master copy, never fired: the pool's bullets are the rest.
    const Transform& stock = *BulletPool().poolParent;
    // The master copy and at least one bullet to fire.
    ASSERT_GE(stock.ChildCount(), 2u);
    const int64_t poolSize = static_cast<int64_t>(stock.ChildCount()) - 1;
    EXPECT_EQ(s["bullets"], (json{{"active", 0}, {"inStock", poolSize}}));

    ASSERT_TRUE(s["warnings"].is_array());
    // The scene may hold any number of markers, even none; those that exist must be hidden but
    // still report a position of two numbers.
    for (const json& marker : s["warnings"]) {
        EXPECT_EQ(marker["shown"], false) << marker;
        EXPECT_EQ(marker["position"].size(), 2u) << marker;
    }
    ASSERT_TRUE(s["goal"].is_object()) << s["goal"];
    EXPECT_EQ(s["goal"]["shown"], false) << "the tutorial has set no goal yet";
}

TEST_F(WaveSnapshotTest, EnemiesUnderTheSpawnParentAreTheWave) {
    ASSERT_TRUE(StartIsland());
    // The coordinates are halves or whole numbers, which floats hold exactly, so the JSON below
    // can be compared without a tolerance.
    AddEnemy({4, 0, -3.5f}, 100);
    AddEnemy({-2, 0.5f, 7}, 25);
    // A stray child without an enemy still keeps the wave going, but is not listed as one.
    SceneObject::Create("Stray", &SpawnParent());
    SceneObject* outside = SceneObject::Create("Elsewhere");
    outside->AddComponent<Enemy>();

    const json s = Dump();
    EXPECT_EQ(s["wave"]["isWaveActive"], true);
    // Two enemies and the stray: this counts the children of the spawn parent, while the list
    // below takes only those with an Enemy component.
    EXPECT_EQ(s["wave"]["alive"], 3);
    EXPECT_EQ(s["enemies"], json::parse(R"([
        {"position": [4.0, 0.0, -3.5], "health": 100.0, "kind": ""},
        {"position": [-2.0, 0.5, 7.0], "health": 25.0, "kind": ""}])"))
        << "in the spawn parent's order; an enemy elsewhere is not in the wave";

    // The last one leaving ends it.
    for (size_t i = SpawnParent().ChildCount(); i > 0; --i)
        platform::DestroyImmediate(&SpawnParent().GetChild(i - 1)->GetSceneObject());
    // DestroyImmediate takes effect without a frame, so the wave already reads as over here.
    const json after = Dump();
    EXPECT_EQ(after["wave"]["isWaveActive"], false);
    EXPECT_EQ(after["wave"]["alive"], 0);
    EXPECT_EQ(after["enemies"], json::array());
}

TEST_F(WaveSnapshotTest, BulletsCountAsInUseByTheirOwnActiveFlag) {
    ASSERT_TRUE(StartIsland());
    PoolManager::Pool& pool = BulletPool();
    const int64_t poolSize = static_cast<int64_t>(pool.poolParent->ChildCount()) - 1;

    Transform* first = PoolManager::instance->GetObjFromPool(0);
    Transform* second = PoolManager::instance->GetObjFromPool(0);
    ASSERT_TRUE(first && second);
    // Taking a bullet moves it from one count to the other, so their sum stays at the pool's size
    // while nothing is cloned.
    EXPECT_EQ(Dump()["bullets"], (json{{"active", 2}, {"inStock", poolSize - 2}}));

    // Given back: still under the active parent until the pool takes it in, but no longer in use.
    first->GetSceneObject().SetActive(false);
    // No frame has run since the flag changed, so the snapshot must go by the flag and not by the
    // parent the bullet hangs under.
    EXPECT_EQ(Dump()["bullets"], (json{{"active", 1}, {"inStock", poolSize - 1}}));

    // Once the stock runs dry the pool clones its master: the clones count, the master never does.
    for (int64_t i = 0; i < poolSize + 1; ++i)
        ASSERT_TRUE(PoolManager::instance->GetObjFromPool(0));
    // One bullet was still in use and poolSize + 1 more are taken, which makes poolSize + 2. With
    // a pool of 10, 8 are left to take after the first two, so 11 requests use those 8 and 3
    // clones: 12 in use and the one given back, 13 in all.
    const json expected{{"active", poolSize + 2}, {"inStock", 1}}; // the one given back
    EXPECT_EQ(Dump()["bullets"], expected);
    RunFrames(1); // the pool takes the given-back bullet in
    // The bullet has changed its parent, yet the counts below must be the same as before the
    // frame.
    EXPECT_EQ(first->Parent(), pool.poolParent.Get());
    EXPECT_EQ(Dump()["bullets"], expected);
}

TEST_F(WaveSnapshotTest, MarkersShowWhereTheyStandAndWhereTheirIconsPoint) {
    ASSERT_TRUE(StartIsland());
    WarningPanel& panel = Warnings();
    ASSERT_TRUE(panel.warningParent && panel.warningParent->ChildCount() > 0);
    SceneObject& authored = panel.warningParent->GetChild(0)->GetSceneObject();
    // Done before the copy is made, so that the clone starts from a complete marker.
    WarningArrow& first = Marker(authored);
    SceneObject* clone = platform::Instantiate(authored, panel.warningParent.Get());
    ASSERT_TRUE(clone);
    WarningArrow& second = Marker(*clone);
    // Counted after cloning. The clone is the last child, so its entry is at markers - 1, whatever
    // else the scene has put between the two.
    const size_t markers = panel.warningParent->ChildCount();

    first.willClose = false;
    Place(first, {200, 340}, 180);
    second.willClose = true;
    // 270 lies outside the reported range and must come out as 270 - 360 = -90, while the 180
    // above is the range's upper end and stays as it is.
    Place(second, {340, 760}, 270);

    const json warnings = Dump()["warnings"];
    ASSERT_EQ(warnings.size(), markers);
    EXPECT_EQ(warnings[0]["shown"], true);
    EXPECT_EQ(warnings[0]["position"], json::parse("[200.0, 340.0]"));
    EXPECT_NEAR(warnings[0]["angle"].get<double>(), 180, 1e-3);
    const json& last = warnings[markers - 1];
    EXPECT_EQ(last["shown"], false) << "a closing marker reads hidden";
    EXPECT_EQ(last["position"], json::parse("[340.0, 760.0]"));
    EXPECT_NEAR(last["angle"].get<double>(), -90, 1e-3) << "angles read in (-180, 180]";
}

TEST_F(WaveSnapshotTest, TheGoalShowsOnlyWhileSetAndItsMarkerOpen) {
    ASSERT_TRUE(StartIsland());
    WarningPanel& panel = Warnings();
    // Where the scene has not wired the goal marker yet, it is looked up by name and wired here.
    if (!panel.goalArrow) {
        Transform* marker = panel.GetTransform().Find("GoalArrow");
        ASSERT_TRUE(marker);
        panel.goalArrow = &Marker(marker->GetSceneObject());
    }
    WarningArrow& arrow = *panel.goalArrow;
    if (!arrow.warningIcon) Marker(arrow.GetSceneObject());
    Place(arrow, {270, 576}, -90);
    SceneObject* target = SceneObject::Create("Target");

    struct Case {
        const char* what;
        bool goalSet;
        bool willClose;
        bool shown;
    };
    // All four combinations: the goal shows only when it is set and its marker is not closing.
    // Position and angle are reported in every case, shown or not.
    const Case cases[] = {
        {"set and open", true, false, true},
        {"set but closing", true, true, false},
        {"cleared while still open", false, false, false},
        {"cleared and closing", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel.goal = c.goalSet ? &target->GetTransform() : nullptr;
        arrow.willClose = c.willClose;
        const json goal = Dump()["goal"];
        EXPECT_EQ(goal["shown"], c.shown);
        EXPECT_EQ(goal["position"], json::parse("[270.0, 576.0]"));
        EXPECT_NEAR(goal["angle"].get<double>(), -90, 1e-3);
    }

    // A goal whose object is gone counts as none.
    panel.goal = &target->GetTransform();
    arrow.willClose = false;
    // The panel still refers to the destroyed object and its marker is open, so only noticing that
    // the target is gone can hide the goal.
    platform::DestroyImmediate(target);
    EXPECT_EQ(Dump()["goal"]["shown"], false);
}

TEST_F(WaveSnapshotTest, MissingObjectsGiveEmptySections) {
    // StartIsland is not called in this test. Sections that describe one thing read null when it
    // is missing, while the two lists, enemies and warnings, read as empty arrays.
    const json bare = Dump(); // nothing of the game in the scene
    EXPECT_TRUE(bare["wave"].is_null());
    EXPECT_EQ(bare["enemies"], json::array());
    EXPECT_TRUE(bare["bullets"].is_null());
    EXPECT_EQ(bare["warnings"], json::array());
    EXPECT_TRUE(bare["goal"].is_null());

    // A level, a pool manager and a warning layer with nothing wired into them.
    SceneObject::Create("Level")->AddComponent<LevelContainer>()->currentLevel = 3;
    // The pool keeps its default fields, so it has no stock parent to count under.
    SceneObject::Create("Pools")->AddComponent<PoolManager>()->pools.emplace_back();
    SceneObject::Create("Warnings")->AddComponent<WarningPanel>();
    SceneObject::Create("Loose")->AddComponent<Enemy>();
    // One frame lets the new components run once with nothing wired to them before the snapshot is
    // taken.
    RunFrames(1);

    const json s = Dump();
    // Level 3 lies past the end of an empty table, so the total is 0 and not an out-of-range read.
    // The level itself is still reported as set.
    EXPECT_EQ(s["wave"], json::parse(R"({"currentLevel": 3, "totalEnemies": 0, "isWaveActive": false,
                                         "alive": 0, "padText": null, "waves": 0, "number": 1,
                                         "cycle": 0})"));
    // The loose enemy exists, but the level has no spawn parent, so there is no wave it could
    // belong to.
    EXPECT_EQ(s["enemies"], json::array());
    EXPECT_TRUE(s["bullets"].is_null()) << "a pool without a stock parent";
    EXPECT_EQ(s["warnings"], json::array());
    // The panel exists, so the goal is an object now and no longer null; without a marker its
    // position and angle have nothing to report.
    EXPECT_EQ(s["goal"], json::parse(R"({"shown": false, "position": null, "angle": null})"));

    // A pad without its text, and a marker without an icon.
    LevelContainer& level = *engine->GetScene().FindObject("Level")->GetComponent<LevelContainer>();
    level.levelStarter = SceneObject::Create("Pad")->AddComponent<LevelStarter>();
    WarningPanel& panel = *engine->GetScene().FindObject("Warnings")->GetComponent<WarningPanel>();
    SceneObject* markers = SceneObject::Create("Markers");
    panel.warningParent = &markers->GetTransform();
    // This marker has no children and therefore no icon to take an angle from. It must still be
    // listed, with a null angle, and not be left out.
    SceneObject::Create("Marker", &markers->GetTransform())->AddComponent<WarningArrow>();
    const json wired = Dump();
    EXPECT_TRUE(wired["wave"]["padText"].is_null());
    ASSERT_EQ(wired["warnings"].size(), 1u);
    EXPECT_TRUE(wired["warnings"][0]["angle"].is_null());
}

} // namespace
