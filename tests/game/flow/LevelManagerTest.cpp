/*
 * Builds a small game scene in code and checks what the level manager does with it at start: it
 * fires the start event, removes the first tutorial step if the tutorial is finished, and paints
 * the floor. Saved values must be stored before Build, because the managers read them while the
 * scene starts. Frames must then run before results are checked. A test that builds twice needs a
 * new engine in between and must clear the list of group materials.
 */
#include "tests/support/GameFixture.h"

#include "game/flow/DataManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/tutorial/TutorialObject.h"
#include "game/waves/LevelContainer.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"

#include <memory>
#include <optional>
#include <vector>

using OrvoTemplate::DataManager;
using OrvoTemplate::GameManager;
using OrvoTemplate::LevelManager;
using platform::Material;
using platform::MeshRenderer;
using platform::Ref;
using platform::SceneObject;
using platform::Transform;

namespace {

// A hand-built game scene: managers, a level, a first tutorial step and floor groups of given sizes.
class LevelManagerTest : public testing_support::GameFixture {
protected:
    std::shared_ptr<Material> green = std::make_shared<Material>("green");
    std::shared_ptr<Material> white = std::make_shared<Material>("white");
    std::vector<std::shared_ptr<Material>> own; // each group's tile 0 look
    Ref<LevelManager> manager;
    Ref<LevelContainer> level;
    // A Ref turns false once its object is destroyed, which is how the tests see that the step was
    // removed.
    Ref<TutorialObject> tutorial;
    Ref<Transform> floors;
    int startEvents = 0;

    // Each number is the tile count of one floor group, so {1, 3} makes a group of one tile and a
    // group of three. Everything is wired inside a batch, so no start-up hook meets a half-built
    // scene.
    void Build(const std::vector<int>& groupTiles, bool whiteFloor = false) {
        platform::Scene& scene = engine->GetScene();
        scene.BeginBatch();
        SceneObject::Create("DataManager")->AddComponent<DataManager>();
        SceneObject::Create("GameManager")->AddComponent<GameManager>()->whiteFloor = whiteFloor;
        level = SceneObject::Create("Level")->AddComponent<LevelContainer>();
        // An authored wave that differs from the saved 5 used below, so the two sources can be
        // told apart.
        level->currentLevel = 3;
        tutorial = SceneObject::Create("StartTutorial")->AddComponent<TutorialObject>();
        SceneObject* floorRoot = SceneObject::Create("Floors");
        floors = &floorRoot->GetTransform();
        for (size_t g = 0; g < groupTiles.size(); ++g) {
            SceneObject* group = SceneObject::Create("Group", &floorRoot->GetTransform());
            own.push_back(std::make_shared<Material>("own" + std::to_string(g)));
            // All tiles of a group share one material object, so a repainted tile is recognised by
            // comparing pointers.
            for (int t = 0; t < groupTiles[g]; ++t)
                SceneObject::Create("Tile", &group->GetTransform())
                    ->AddComponent<MeshRenderer>()
                    ->SetMaterial(own.back());
        }
        auto* lm = SceneObject::Create("LevelManager")->AddComponent<LevelManager>();
        lm->level = level.Get();
        lm->startTutorial = tutorial.Get();
        lm->floors = floors;
        lm->greenMat = green;
        lm->whiteMat = white;
        // The listener counts through a pointer to the fixture's own field, which outlives any one
        // engine.
        int* counter = &startEvents;
        lm->startEvent.Add([counter] { ++*counter; });
        manager = lm;
        scene.EndBatch();
    }

    std::shared_ptr<Material> TileMaterial(size_t group, size_t tile) const {
        return floors->GetChild(group)
            ->GetChild(tile)
            ->GetSceneObject()
            .GetComponent<MeshRenderer>()
            ->sharedMaterial;
    }
};

TEST_F(LevelManagerTest, AFinishedTutorialRemovesTheFirstStepOtherwiseItStarts) {
    struct Case {
        std::optional<int> stored;
        bool removed;
    };
    // Only a stored 1 counts as finished; 0, 2 and a missing key all leave the step in place.
    const Case cases[] = {{1, true}, {std::nullopt, false}, {0, false}, {2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        NewEngine(); // the managers are one per scene
        // The store outlives the engine, so the previous case's mark has to be cleared by hand.
        store->DeleteAll();
        if (c.stored) store->SetInt("tutorial", *c.stored);
        Build({2});
        RunFrames(2);
        EXPECT_EQ(startEvents, 1);
        EXPECT_EQ(static_cast<bool>(tutorial), !c.removed);
        // Build appends to this list, so leftovers would shift the group indices of the next
        // scene.
        own.clear();
        startEvents = 0;
    }
}

TEST_F(LevelManagerTest, StartGameRepeatsEverythingOnEachCall) {
    Build({1});
    RunFrames(1);
    ASSERT_EQ(startEvents, 1);
    manager->StartGame();
    manager->StartGame();
    // One event from the manager's own start plus two from the direct calls; nothing guards
    // against starting again.
    EXPECT_EQ(startEvents, 3);
    EXPECT_TRUE(tutorial);
}

TEST_F(LevelManagerTest, FloorGroupsArePaintedFromTheirSecondTile) {
    // The smallest group has no second tile and so nothing to paint, while the larger one shows
    // that painting runs on to the last tile.
    Build({1, 3});
    RunFrames(1);
    EXPECT_EQ(TileMaterial(0, 0), own[0]) << "a group of one stays as authored";
    EXPECT_EQ(TileMaterial(1, 0), own[1]);
    EXPECT_EQ(TileMaterial(1, 1), green);
    EXPECT_EQ(TileMaterial(1, 2), green);
}

TEST_F(LevelManagerTest, WhiteFloorSwitchPicksTheWhiteMaterial) {
    Build({3}, true);
    RunFrames(1);
    EXPECT_EQ(TileMaterial(0, 0), own[0]);
    EXPECT_EQ(TileMaterial(0, 1), white);
    EXPECT_EQ(TileMaterial(0, 2), white);
}

TEST_F(LevelManagerTest, TheLevelRestoresTheSavedWaveOrKeepsItsAuthoredOne) {
    store->SetInt("tutorial", 1); // no wipe, so the saved wave survives start-up
    store->SetInt("current_level", 5);
    Build({1});
    RunFrames(1);
    EXPECT_EQ(level->currentLevel, 5);

    NewEngine();
    // Only the wave key goes. The finished tutorial mark stays, so this run differs from the first
    // in that one value.
    store->DeleteKey("current_level");
    own.clear();
    Build({1});
    RunFrames(1);
    EXPECT_EQ(level->currentLevel, 3);
}

TEST_F(LevelManagerTest, AnExtraManagerStaysUnregistered) {
    Build({1});
    auto* extra = SceneObject::Create("Extra")->AddComponent<LevelManager>();
    ASSERT_NE(extra, nullptr);
    // Unlike the data and game managers, an extra level manager is not removed; it lives on while
    // the first keeps the registration.
    EXPECT_EQ(LevelManager::instance.Get(), manager.Get());
}

} // namespace
