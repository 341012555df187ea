/*
 * Checks the running balance and level: where they come from at creation and how changes travel
 * back to the saved data. The saved-data component has to exist first, because the game manager
 * takes its starting values from it. Changes then go through that component into the store and are
 * flushed, which the crash snapshots confirm. The managers register in static instances, so loops
 * that rebuild them reset those before each case.
 */
#include "tests/support/GameFixture.h"

#include "game/flow/DataManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"

#include <vector>

using OrvoTemplate::DataManager;
using OrvoTemplate::GameManager;
using OrvoTemplate::LevelManager;
using platform::RuntimePlatform;
using platform::SceneObject;

namespace {

class GameManagerTest : public testing_support::GameFixture {
protected:
    // The first scene's pair, in the order the game needs.
    GameManager* CreateManagers() {
        SceneObject::Create("DataManager")->AddComponent<DataManager>();
        return SceneObject::Create("GameManager")->AddComponent<GameManager>();
    }
};

TEST_F(GameManagerTest, OnlyPhonesTakeTheSavedLevelButEveryPlatformTakesTheMoney) {
    struct Case {
        RuntimePlatform platform;
        int level;
    };
    // On desktop the level stays at -1 although 4 is saved, while both phone platforms load the 4.
    const Case cases[] = {
        {RuntimePlatform::Desktop, -1}, {RuntimePlatform::Android, 4}, {RuntimePlatform::IPhonePlayer, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToString(c.platform));
        DataManager::instance.Reset();
        GameManager::instance.Reset();
        store->SetInt("tutorial", 1);
        store->SetInt("level", 4);
        store->SetInt("money", 90);
        // Has to be set before the managers are created, since the choice to load the level is
        // made then.
        platform::Device::SetPlatform(c.platform);
        GameManager* game = CreateManagers();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->level, c.level);
        EXPECT_EQ(game->money, 90);
    }
}

TEST_F(GameManagerTest, PaymentsBelowZeroAreSavedAsANegativeBalance) {
    store->SetInt("tutorial", 1);
    store->SetInt("money", 10);
    GameManager* game = CreateManagers();
    game->AddMoney(-25);
    // 10 - 25 is kept as -15 in the running balance and in the saved data alike; a payment is
    // neither refused nor cut off at zero.
    EXPECT_EQ(game->money, -15);
    EXPECT_EQ(DataManager::instance->money, -15);
    EXPECT_EQ(CrashSnapshot()->GetInt("money", 0), -15) << "money is flushed at once";
}

TEST_F(GameManagerTest, LevelUpSavesAndFlushesTheLevel) {
    // A phone platform is needed for the level to start from the saved default of 1; on desktop it
    // would be -1.
    platform::Device::SetPlatform(RuntimePlatform::Android);
    GameManager* game = CreateManagers();
    ASSERT_EQ(game->level, 1);
    game->LevelUp();
    EXPECT_EQ(game->level, 2);
    EXPECT_EQ(DataManager::instance->level, 2);
    EXPECT_EQ(CrashSnapshot()->GetInt("level", 0), 2);
}

TEST_F(GameManagerTest, ASecondCopyRemovesItselfAndTheFirstKeepsItsValues) {
    GameManager* first = CreateManagers();
    first->AddMoney(30);
    SceneObject* copyObject = SceneObject::Create("GameManager (copy)");
    EXPECT_EQ(copyObject->AddComponent<GameManager>(), nullptr);
    EXPECT_FALSE(copyObject->IsDestroyed());
    EXPECT_EQ(GameManager::instance.Get(), first);
    EXPECT_EQ(first->money, 30);
}

TEST_F(GameManagerTest, AnalyticsStartOnceWithTheGame) {
    CreateManagers();
    EXPECT_EQ(analytics->initializeCalls, 0) << "on start, not on creation";
    // More than one frame, so that a call repeated every frame would show up in the count.
    RunFrames(3);
    EXPECT_EQ(analytics->initializeCalls, 1);
}

TEST_F(GameManagerTest, SuccessLevelsUpOnlyOnPhonesAndFailReportsFalse) {
    struct Case {
        RuntimePlatform platform;
        int levelAfter;
    };
    // The store is empty, so Android starts at level 1 and one success makes it 2. Desktop stays
    // at -1 even though the end event still fires.
    const Case cases[] = {{RuntimePlatform::Desktop, -1}, {RuntimePlatform::Android, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToString(c.platform));
        DataManager::instance.Reset();
        GameManager::instance.Reset();
        LevelManager::instance.Reset();
        store->DeleteAll();
        platform::Device::SetPlatform(c.platform);
        GameManager* game = CreateManagers();
        auto* level = SceneObject::Create("LevelManager")->AddComponent<LevelManager>();

        std::vector<bool> ends;
        auto* endsPtr = &ends;
        level->endGameEvent.Add([endsPtr](bool success) { endsPtr->push_back(success); });
        level->Success();
        level->Fail();
        EXPECT_EQ(ends, (std::vector<bool>{true, false}));
        // Checked after both endings, so it also shows that failing leaves the level unchanged.
        EXPECT_EQ(game->level, c.levelAfter);
    }
}

} // namespace
