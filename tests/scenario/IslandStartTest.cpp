/*
 * Checks what a start of the island scene sets up: the managers, the floor, the bullet pool, and
 * the money, wave and tutorial state. A test plays an earlier run by writing keys into the store
 * before StartIsland, because the saved values are picked up during the start. RestartIsland then
 * loads the scene again within the same run: the GameManager lives on, while the LevelManager and
 * TimerManager are replaced. What was really saved is read through ReopenStore, not from the
 * managers, which may hold values the store no longer has.
 */
#include "tests/support/GameFixture.h"

#include "content/Content.h"
#include "game/flow/DataManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/services/DelayManager.h"
#include "game/services/PoolManager.h"
#include "game/services/TimerManager.h"
#include "game/tutorial/TutorialObject.h"
#include "game/waves/LevelContainer.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/device/Device.h"
#include "platform/render/MeshRenderer.h"

#include <string>
#include <vector>

using OrvoTemplate::DataManager;
using OrvoTemplate::DelayManager;
using OrvoTemplate::GameManager;
using OrvoTemplate::LevelManager;
using platform::Material;
using platform::MeshRenderer;
using platform::Resources;
using platform::Transform;

namespace {

class IslandStartTest : public testing_support::GameFixture {
protected:
    // Both helpers read the singleton on each call, so after a restart they give the current
    // manager; a reference kept from before could point at a destroyed one.
    GameManager& Game() { return *GameManager::instance; }
    LevelManager& Level() { return *LevelManager::instance; }

    // Counts the objects in the scene rather than looking at the instance pointers, which would
    // not reveal a duplicate brought in by a reload.
    void ExpectOneOfEachManager() {
        EXPECT_EQ(FindAll<DataManager>().size(), 1u);
        EXPECT_EQ(FindAll<GameManager>().size(), 1u);
        EXPECT_EQ(FindAll<DelayManager>().size(), 1u);
        EXPECT_EQ(FindAll<LevelManager>().size(), 1u);
        EXPECT_EQ(FindAll<TimerManager>().size(), 1u);
        EXPECT_EQ(FindAll<PoolManager>().size(), 1u);
    }
};

TEST_F(IslandStartTest, AFirstRunStartsWithDefaultsAndATutorial) {
    ASSERT_TRUE(StartIsland());
    EXPECT_EQ(platform::SceneManager::ActiveSceneName(), content::ISLAND_SCENE_NAME);
    ExpectOneOfEachManager();
    EXPECT_EQ(Game().money, 0);
    EXPECT_EQ(Game().level, -1) << "the desktop keeps the authored level";
    EXPECT_TRUE(DataManager::instance->sound);
    EXPECT_EQ(analytics->initializeCalls, 1);
    EXPECT_TRUE(Level().startTutorial) << "the tutorial was not finished, so it runs";
    EXPECT_EQ(Level().level->currentLevel, 0);
}

TEST_F(IslandStartTest, TheFloorIsPaintedGreenExceptEachGroupsFirstTile) {
    ASSERT_TRUE(StartIsland());
    const auto green = Resources::Load<Material>("materials/greenMat");
    const auto edge = Resources::Load<Material>("materials/floorEdge");
    // A material that failed to load would be null and could equal the missing material of an
    // unpainted tile, so the loads are checked first.
    ASSERT_TRUE(green && edge && Resources::Load<Material>("materials/whiteMat"));
    Transform* floors = Level().floors.Get();
    ASSERT_NE(floors, nullptr);
    ASSERT_GT(floors->ChildCount(), 0u);
    for (size_t g = 0; g < floors->ChildCount(); ++g) {
        Transform* group = floors->GetChild(g);
        // Two tiles at least, so that each group tests both the edge tile and a green one.
        ASSERT_GT(group->ChildCount(), 1u);
        for (size_t t = 0; t < group->ChildCount(); ++t) {
            auto* tile = group->GetChild(t)->GetSceneObject().GetComponent<MeshRenderer>();
            ASSERT_NE(tile, nullptr);
            EXPECT_EQ(tile->sharedMaterial, t == 0 ? edge : green) << "group " << g << " tile " << t;
        }
    }
}

TEST_F(IslandStartTest, TheBulletPoolIsReadyAtStart) {
    ASSERT_TRUE(StartIsland());
    PoolManager& pools = *PoolManager::instance;
    ASSERT_EQ(pools.pools.size(), 1u);
    Transform* stock = pools.pools[0].poolParent.Get();
    ASSERT_NE(stock, nullptr);
    // Child 0 is the entry named Bullet_preserved; asking for two children proves there is at
    // least one bullet besides it.
    ASSERT_GE(stock->ChildCount(), 2u);
    EXPECT_EQ(stock->GetChild(0)->GetSceneObject().name, "Bullet_preserved");
    for (size_t i = 0; i < stock->ChildCount(); ++i)
        EXPECT_FALSE(stock->GetChild(i)->GetSceneObject().ActiveSelf());
    EXPECT_EQ(pools.pools[0].activePoolParent->GetSceneObject().name,
              stock->GetSceneObject().name + "_active");
    Transform* shot = pools.GetObjFromPool(0);
    ASSERT_NE(shot, nullptr);
    // Checked through the hierarchy, since a bullet switched on under an inactive parent would
    // still not show.
    EXPECT_TRUE(shot->GetSceneObject().ActiveInHierarchy());
}

TEST_F(IslandStartTest, ARestartKeepsOneOfEachManagerAndTheBalance) {
    ASSERT_TRUE(StartIsland());
    Game().AddMoney(40);
    // The GameManager should survive, so a plain pointer is enough to compare. The level manager
    // should be destroyed, and a Ref can be tested for that afterwards.
    GameManager* before = GameManager::instance.Get();
    platform::Ref<LevelManager> oldLevel = LevelManager::instance;
    RestartIsland();
    ExpectOneOfEachManager();
    EXPECT_EQ(GameManager::instance.Get(), before) << "the persistent manager carries on";
    EXPECT_FALSE(oldLevel) << "the old scene's manager is gone";
    EXPECT_TRUE(LevelManager::instance) << "and the new one registered";
    EXPECT_EQ(Game().money, 40);
    EXPECT_EQ(DataManager::instance->money, 40);
    EXPECT_EQ(analytics->initializeCalls, 1) << "analytics start once per application run";
    // The default of -1 tells a missing key from a saved balance of 0.
    EXPECT_EQ(ReopenStore().GetInt("money", -1), 40);
}

TEST_F(IslandStartTest, PendingTimersOfTheOldSceneNeverCallBack) {
    ASSERT_TRUE(StartIsland());
    platform::Ref<TimerManager> oldTimers = TimerManager::instance;
    GameManager* game = GameManager::instance.Get();
    // A timer that would pay money shortly after the restart.
    oldTimers->SetTimer(0.1f, platform::Callback(game, [] { GameManager::instance->AddMoney(1000); }));
    RestartIsland();
    // Long enough for a 0.1 second timer: the same delay on the new manager pays out within 30
    // steps below.
    RunPhysicsSteps(30);
    EXPECT_EQ(Game().money, 0);
    ASSERT_TRUE(TimerManager::instance);
    EXPECT_FALSE(oldTimers);
    // The new scene's service works.
    TimerManager::instance->SetTimer(0.1f,
                                     platform::Callback(game, [] { GameManager::instance->AddMoney(5); }));
    RunPhysicsSteps(30);
    EXPECT_EQ(Game().money, 5);
}

// A player quits during the tutorial with money and a weapon; the next run starts over.
TEST_F(IslandStartTest, AnUnfinishedTutorialRunStartsOverOnTheNextLaunch) {
    store->SetInt("money", 300);
    store->SetString("left_gun", "pistol");
    store->SetInt("current_level", 2);
    ASSERT_TRUE(StartIsland());
    EXPECT_EQ(Game().money, 300) << "this run still uses the balance read before the wipe";
    EXPECT_EQ(Level().level->currentLevel, 0) << "the wave key went with the wipe";
    // The wipe takes every key, the weapon included, while the 300 lives on in the GameManager.
    EXPECT_TRUE(ReopenStore().List().empty());

    Game().AddMoney(10);
    // Saving writes the balance in memory, 300 + 10, so the money key comes back after the wipe.
    EXPECT_EQ(ReopenStore().GetInt("money", -1), 310);
}

TEST_F(IslandStartTest, AFinishedTutorialIsRemovedOnEverySceneStart) {
    store->SetInt("tutorial", 1);
    store->SetInt("money", 120);
    store->SetInt("current_level", 2);
    ASSERT_TRUE(StartIsland());
    // Tutorial objects are counted after a frame, which leaves time for removals requested during
    // the start.
    RunFrames(1);
    EXPECT_EQ(Game().money, 120);
    EXPECT_EQ(Level().level->currentLevel, 2);
    EXPECT_FALSE(Level().startTutorial);
    EXPECT_EQ(FindAll<TutorialObject>().size(), 0u);
    // The finished flag must hold on each later start too. A start that took the tutorial for
    // unfinished would wipe the store, and the money and wave checks below would fail.
    for (int restart = 0; restart < 2; ++restart) {
        RestartIsland();
        RunFrames(1);
        EXPECT_FALSE(Level().startTutorial) << "restart " << restart;
    }
    platform::PrefStore& reopened = ReopenStore();
    EXPECT_EQ(reopened.GetInt("money"), 120);
    EXPECT_EQ(reopened.GetInt("current_level"), 2);
}

TEST_F(IslandStartTest, TheTutorialStartsAgainOnEachRestartUntilFinished) {
    ASSERT_TRUE(StartIsland());
    RestartIsland();
    RunFrames(1);
    EXPECT_TRUE(Level().startTutorial);
    // Finishing is saved at once but judged at the next scene start, hence the second restart
    // before the check.
    DataManager::instance->TutorialCompleted(); // the last tutorial step
    RestartIsland();
    RunFrames(1);
    EXPECT_FALSE(Level().startTutorial);
    EXPECT_EQ(ReopenStore().GetInt("tutorial"), 1);
}

TEST_F(IslandStartTest, PhonesShowTheSavedLevel) {
    // Marks the tutorial as finished, because an unfinished one would wipe the saved level from
    // the store.
    store->SetInt("tutorial", 1);
    store->SetInt("level", 4);
    // Set before the start, which is when the level is chosen: a phone takes the saved 4, where
    // the desktop keeps -1.
    platform::Device::SetPlatform(platform::RuntimePlatform::Android);
    ASSERT_TRUE(StartIsland());
    EXPECT_EQ(Game().level, 4);
    Level().Success();
    EXPECT_EQ(Game().level, 5);
    RestartIsland();
    EXPECT_EQ(Game().level, 5) << "the persistent manager keeps its level";
    EXPECT_EQ(ReopenStore().GetInt("level"), 5);
}

} // namespace
