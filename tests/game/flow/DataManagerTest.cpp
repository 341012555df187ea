/*
 * Checks how saved values are loaded, changed and written back, using a preference store that each
 * test fills before creating the component. The order matters because creation reads the values
 * and then clears the store if the tutorial is not marked finished. Reads through the store show
 * what has been written, while a crash snapshot shows only what has been flushed. The registered
 * instance is static, so a test that needs a fresh component must reset it first.
 */
#include "tests/support/GameFixture.h"

#include "game/flow/DataManager.h"
#include "game/flow/GameManager.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"

#include <optional>

using OrvoTemplate::DataManager;
using OrvoTemplate::GameManager;
using platform::SceneObject;

namespace {

class DataManagerTest : public testing_support::GameFixture {
protected:
    // Returns null when another instance is already registered, because the new component removes
    // itself while being added.
    DataManager* CreateDataManager() {
        return SceneObject::Create("DataManager")->AddComponent<DataManager>();
    }
};

TEST_F(DataManagerTest, FirstRunReadsDefaults) {
    DataManager* data = CreateDataManager();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DataManager::instance.Get(), data);
    EXPECT_EQ(data->level, 1);
    EXPECT_EQ(data->money, 0);
    EXPECT_TRUE(data->sound);
    EXPECT_TRUE(data->vibration);
    EXPECT_TRUE(data->GetSceneObject().IsKeptAcrossLoads());
}

TEST_F(DataManagerTest, OnlyAStoredOneSwitchesSoundAndVibrationOn) {
    struct Case {
        std::optional<int> stored;
        bool on;
    };
    // The values 5 and -1 rule out a plain non-zero test: a stored value must equal 1 to mean on,
    // and a missing key also means on.
    const Case cases[] = {{std::nullopt, true}, {1, true}, {0, false}, {5, false}, {-1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        store->DeleteAll();
        // Marks the tutorial finished so that creation does not clear the store.
        store->SetInt("tutorial", 1);
        if (c.stored) {
            store->SetInt("sound", *c.stored);
            store->SetInt("vibration", *c.stored);
        }
        // Without the reset, the component from the previous case would still be registered and
        // the new one would remove itself, leaving a null pointer to read from.
        DataManager::instance.Reset();
        DataManager* data = CreateDataManager();
        EXPECT_EQ(data->sound, c.on);
        EXPECT_EQ(data->vibration, c.on);
    }
}

// A player quit during the tutorial after earning money and muting the sound.
TEST_F(DataManagerTest, UnfinishedTutorialWipesTheStoreButThisRunKeepsWhatItRead) {
    store->SetInt("money", 250);
    store->SetInt("level", 3);
    store->SetInt("sound", 0);
    store->SetString("left_gun", "pistol");
    store->SetString("stacker_items", "0,0,1");
    store->SetInt("current_level", 2);

    DataManager* data = CreateDataManager();
    EXPECT_EQ(data->money, 250);
    EXPECT_EQ(data->level, 3);
    EXPECT_FALSE(data->sound);
    EXPECT_TRUE(store->List().empty()) << "every key, other owners' too, is wiped";

    // The balance is written back with the next money change; the sound setting is not.
    auto* game = SceneObject::Create("GameManager")->AddComponent<GameManager>();
    // 250 + 5 gives 255 because the game manager starts from the balance held in memory. Starting
    // from the wiped store would give 5.
    game->AddMoney(5);
    platform::PrefStore& reopened = ReopenStore();
    EXPECT_EQ(reopened.GetInt("money", -1), 255);
    EXPECT_FALSE(reopened.HasKey("sound"));
    EXPECT_FALSE(reopened.HasKey("left_gun"));
}

TEST_F(DataManagerTest, FinishedTutorialKeepsEveryKey) {
    store->SetInt("tutorial", 1);
    store->SetInt("money", 40);
    store->SetString("left_gun", "pistol");
    DataManager* data = CreateDataManager();
    EXPECT_EQ(data->money, 40);
    EXPECT_TRUE(data->IsTutorialCompleted());
    EXPECT_EQ(store->GetString("left_gun"), "pistol");
    EXPECT_EQ(store->GetInt("money"), 40);
}

TEST_F(DataManagerTest, ASecondCopyRemovesItselfAndNeitherReloadsNorWipes) {
    DataManager* first = CreateDataManager();
    first->money = 77; // in-memory value the copy must not replace
    // Written after the first component has done its loading. The tutorial is unfinished, so a
    // copy that ran the same start-up would wipe both keys and pick up 5 as the balance.
    store->SetString("left_gun", "mac");
    store->SetInt("money", 5);

    SceneObject* copyObject = SceneObject::Create("DataManager (copy)");
    EXPECT_EQ(copyObject->AddComponent<DataManager>(), nullptr);
    EXPECT_EQ(copyObject->GetComponent<DataManager>(), nullptr);
    EXPECT_FALSE(copyObject->IsDestroyed()) << "only the component goes";
    EXPECT_FALSE(copyObject->IsKeptAcrossLoads());
    EXPECT_EQ(DataManager::instance.Get(), first);
    EXPECT_EQ(first->money, 77);
    EXPECT_EQ(store->GetString("left_gun"), "mac");
}

TEST_F(DataManagerTest, SettingsFlushAtOnceButTheTutorialMarkDoesNot) {
    DataManager* data = CreateDataManager();
    // The mark is readable from the store at once but reaches the disk only with a later flush,
    // here the one made by SetSound.
    data->TutorialCompleted();
    EXPECT_TRUE(data->IsTutorialCompleted());
    EXPECT_FALSE(CrashSnapshot()->HasKey("tutorial")) << "a crash now loses the mark";

    data->SetSound(false);
    EXPECT_FALSE(data->sound);
    auto afterSound = CrashSnapshot();
    EXPECT_EQ(afterSound->GetInt("sound", -1), 0);
    EXPECT_EQ(afterSound->GetInt("tutorial", 0), 1) << "a flush takes earlier writes along";

    data->SetVibration(false);
    // A negative balance is stored as it is, without clamping to zero.
    data->SetMoney(-3);
    data->SetLevel(9);
    auto afterAll = CrashSnapshot();
    EXPECT_EQ(afterAll->GetInt("vibration", -1), 0);
    EXPECT_EQ(afterAll->GetInt("money", 0), -3);
    EXPECT_EQ(afterAll->GetInt("level", 0), 9);
    EXPECT_FALSE(data->vibration);
    EXPECT_EQ(data->money, -3);
    EXPECT_EQ(data->level, 9);
}

TEST_F(DataManagerTest, KeyNamesArePerObject) {
    store->SetInt("tutorial", 1);
    store->SetInt("coins", 12);
    // The key name has to change before EndBatch, since that is when the component loads. Set any
    // later, the balance would already have been read under the default key.
    platform::Engine::Current().GetScene().BeginBatch();
    auto* data = SceneObject::Create("DataManager")->AddComponent<DataManager>();
    data->MONEY_DATA = "coins";
    platform::Engine::Current().GetScene().EndBatch();
    EXPECT_EQ(data->money, 12);
    auto* game = SceneObject::Create("GameManager")->AddComponent<GameManager>();
    game->AddMoney(1);
    // The loaded 12 plus 1 goes back under the same renamed key, so reading and writing both use
    // the object's own name.
    EXPECT_EQ(store->GetInt("coins"), 13);
    EXPECT_FALSE(store->HasKey("money"));
}

} // namespace
