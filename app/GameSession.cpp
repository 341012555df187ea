#include "app/GameSession.h"

#include "app/AppOptions.h"
#include "app/StopSignals.h"
#include "content/Content.h"
#include "game/flow/GameManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/prefs/DataDirectory.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/Prefs.h"

using platform::Log;

GameSession::GameSession(std::ostream& out) : out(out) {}

GameSession::~GameSession() {
    Finish();
}

bool GameSession::Start(const AppOptions& options, std::string* error) {
    if (engine) {
        *error = "the session has already started";
        return false;
    }
    // Before the store starts its writer thread, which must inherit the blocked signals.
    signals = std::make_unique<StopSignals>();
    engine = std::make_unique<platform::Engine>();

    const std::filesystem::path dataDir =
        options.dataDir ? *options.dataDir : platform::DefaultDataDirectory();
    store = platform::PrefStore::Open(dataDir, error);
    if (!store) {
        engine.reset();
        signals.reset();
        return false;
    }
    platform::Prefs::Use(store.get());

    if (options.platform) platform::Device::SetPlatform(*options.platform);
    platform::Device::SetScreenSize(options.screenWidth, options.screenHeight);
    if (options.seed) platform::Random::InitState(*options.seed);
    if (!content::RegisterContent()) {
        *error = "the game's content could not be loaded (the log above says why)";
        Finish();
        return false;
    }
    platform::SceneManager::LoadScene(content::ISLAND_SCENE);
    quit = false;
    return true;
}

bool GameSession::Finish() {
    if (!engine) return true;
    // The game's last hooks may still save, so the store stays installed until they have run.
    engine->Shutdown();
    bool committed = true;
    if (store) {
        platform::Prefs::Flush();
        committed = store->WaitUntilCommitted();
        store->Close();
        if (!committed) Log::Error("Some preferences could not be saved to " + store->FilePath().string());
    }
    platform::Prefs::Use(nullptr);
    store.reset();
    engine.reset();
    signals.reset();
    return committed;
}

bool GameSession::Stopped() {
    if (!engine) return true;
    if (quit) return true;
    if (engine->QuitRequested() || signals->Requested()) quit = true;
    return quit;
}

void GameSession::RunFrame() {
    engine->RunFrame(frameTime);
}

void GameSession::RunFrames(int64_t count) {
    for (int64_t i = 0; i < count && !Stopped(); ++i)
        RunFrame();
}

void GameSession::RunSeconds(double seconds) {
    // Float frame times add up to slightly more than the exact sum, so only guard against rounding down.
    constexpr double TOLERANCE = 1e-6;
    double waited = 0;
    while (waited + TOLERANCE < seconds && !Stopped()) {
        const double before = platform::Time::Now();
        RunFrame();
        const double advanced = platform::Time::Now() - before;
        waited += advanced > 0 ? advanced : frameTime;
    }
}

void GameSession::Restart() {
    if (Stopped()) return;
    if (OrvoTemplate::GameManager* manager = OrvoTemplate::GameManager::instance.Get())
        manager->RestartScene();
    else
        platform::SceneManager::LoadScene(platform::SceneManager::ActiveSceneIndex());
    RunFrame();
}

void GameSession::Dump() {
    if (!engine) return;
    out << snapshot.ToJson() << '\n' << std::flush;
}

void GameSession::Quit() {
    quit = true;
}
