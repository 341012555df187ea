/*
 * Gives a game test its preference store and engine, and drives the game frame by frame. The store
 * is opened and handed to Prefs before the engine is made and is closed after the engine is gone,
 * so the scene has it for its whole life. Either can be swapped during a test: a new engine on the
 * same store, or a reopened store under the running engine.
 */
#include "tests/support/GameFixture.h"

#include "content/Content.h"
#include "game/flow/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/prefs/Prefs.h"
#include "tests/support/ShippedContent.h"

#include <string>

namespace testing_support {
namespace fs = std::filesystem;
namespace {

// On failure records a test failure and returns null, leaving it to the caller to stop or go on.
std::unique_ptr<platform::PrefStore> OpenStore(const fs::path& dir) {
    std::string error;
    auto opened = platform::PrefStore::Open(dir, &error);
    EXPECT_TRUE(opened) << error;
    return opened;
}

} // namespace

void GameFixture::SetUp() {
    platform::Log::SetEchoLevel(platform::LogLevel::Warning);
    store = OpenStore(dataDir);
    ASSERT_TRUE(store);
    platform::Prefs::Use(store.get());
    NewEngine();
}

void GameFixture::NewEngine() {
    // Assigning the new engine directly would build it while the old one was still alive.
    engine = nullptr; // one engine at a time
    engine = std::make_unique<platform::Engine>();
    auto recordedVibration = std::make_unique<RecordingVibration>();
    auto recordedAnalytics = std::make_unique<RecordingAnalytics>();
    // Taken before the move, since Device owns the fakes afterwards.
    vibration = recordedVibration.get();
    analytics = recordedAnalytics.get();
    platform::Device::SetVibrationService(std::move(recordedVibration));
    platform::Device::SetAnalyticsService(std::move(recordedAnalytics));
}

void GameFixture::TearDown() {
    // The scene goes first: its teardown hooks may still write to the store.
    engine.reset();
    platform::Prefs::Use(nullptr);
    store.reset();
    platform::Log::SetEchoLevel(platform::LogLevel::Info);
}

bool GameFixture::StartIsland() {
    if (!content::RegisterContent(ShippedContent())) {
        ADD_FAILURE() << "the content did not load";
        return false;
    }
    platform::SceneManager::LoadScene(content::ISLAND_SCENE);
    RunFrames(1);
    return true;
}

void GameFixture::RunFrames(int count, float deltaTime) {
    for (int i = 0; i < count; ++i)
        engine->RunFrame(deltaTime);
}

void GameFixture::RunPhysicsSteps(int64_t steps) {
    // Frames run whole, so a long frame may pass the target.
    const int64_t target = engine->GetClock().physicsStepCount + steps;
    while (engine->GetClock().physicsStepCount < target)
        engine->RunFrame(FRAME);
}

void GameFixture::RestartIsland() {
    ASSERT_TRUE(OrvoTemplate::GameManager::instance) << "no GameManager to restart the scene";
    OrvoTemplate::GameManager::instance->RestartScene();
    RunFrames(1);
}

platform::PrefStore& GameFixture::ReopenStore() {
    platform::Prefs::Use(nullptr);
    store.reset();
    store = OpenStore(dataDir);
    // Keeps the returned reference valid when reopening fails; the failure is already recorded.
    if (!store) store = platform::PrefStore::OpenInMemory();
    platform::Prefs::Use(store.get());
    return *store;
}

std::unique_ptr<platform::PrefStore> GameFixture::CrashSnapshot() {
    EXPECT_TRUE(store->WaitUntilCommitted());
    const fs::path copy = tempDir / ("crash-" + std::to_string(++crashCopies));
    fs::create_directories(copy);
    // SQLite may still hold committed changes in the -wal file alone, so both files are copied.
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal"})
        if (fs::exists(dataDir / name)) fs::copy_file(dataDir / name, copy / name);
    return OpenStore(copy);
}

} // namespace testing_support
