/*
 * Owns one run of the game from start to shutdown. Start acquires things in a fixed order:
 * content, signals, window or offscreen context, engine, store, then the scene, and undoes the
 * earlier steps if a later one fails. The run methods share one loop that asks Stopped before each
 * frame and lets RunFrame play it, either with a fixed step or with the window's clock. Finish
 * releases in an order that lets the last saves reach the store, and the destructor calls it too.
 */
#include "app/GameSession.h"

#include "app/AppOptions.h"
#include "app/ContentFolder.h"
#include "app/OffscreenCapture.h"
#include "app/StopSignals.h"
#include "app/WindowedRun.h"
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
#include "platform/render/RenderSystem.h"

#include <limits>

using platform::Log;

GameSession::GameSession(std::ostream& out, std::ostream& err) : out(out), err(err) {}

// Harmless after an explicit Finish, which returns at once when there is no engine.
GameSession::~GameSession() {
    Finish();
}

bool GameSession::Start(const AppOptions& options, std::string* error, bool screenshots) {
    if (engine) {
        *error = "the session has already started";
        return false;
    }
    // Nothing is opened or written for a game without its content.
    const std::optional<std::filesystem::path> content = FindContentFolder(options.content, error);
    if (!content) return false;
    // Before the store starts its writer thread, which must inherit the blocked signals.
    signals = std::make_unique<StopSignals>();
    // The window (or the offscreen context) first: without one nothing may be written.
    std::unique_ptr<platform::RenderBackend> backend;
    if (!options.headless) {
        window = WindowedRun::Open(error);
        if (window) backend = window->TakeBackend();
    } else if (screenshots) {
        backend = OffscreenCapture::Open(error);
    }
    // Covers both a window and an offscreen context that could not be had. A plain headless run
    // has no backend and passes.
    if ((!options.headless || screenshots) && !backend) {
        window.reset();
        signals.reset();
        return false;
    }
    engine = std::make_unique<platform::Engine>();
    if (backend) render = platform::RenderSystem::Install(*engine, std::move(backend));

    const std::filesystem::path dataDir =
        options.dataDir ? *options.dataDir : platform::DefaultDataDirectory();
    store = platform::PrefStore::Open(dataDir, error);
    if (!store) {
        // Finish is not used here, as there is no store yet. The renderer goes before the engine
        // and the window it depends on.
        render.reset();
        engine.reset();
        window.reset();
        signals.reset();
        return false;
    }
    platform::Prefs::Use(store.get());

    if (options.platform) platform::Device::SetPlatform(*options.platform);
    if (window)
        platform::Device::SetScreenSize(window->GetWindow().DrawableWidth(),
                                        window->GetWindow().DrawableHeight());
    else
        platform::Device::SetScreenSize(options.screenWidth, options.screenHeight);
    // Set before content and scene are loaded, so random draws made from there on follow from the
    // seed.
    if (options.seed) platform::Random::InitState(*options.seed);
    if (!content::RegisterContent(*content)) {
        *error = "the game's content could not be loaded (the log above says why)";
        // The engine and the store are both up by now, so the full shutdown is needed.
        Finish();
        return false;
    }
    if (window) window->StartAudio();
    platform::SceneManager::LoadScene(content::ISLAND_SCENE);
    // Clears a quit left from an earlier run of this object.
    quit = false;
    return true;
}

bool GameSession::Finish() {
    if (!engine) return true;
    // The game's last hooks may still save, so the store stays installed until they have run.
    engine->Shutdown();
    bool committed = true;
    if (store) {
        // Flush comes before the wait, and both before Close, so that the result covers the writes
        // made during shutdown.
        platform::Prefs::Flush();
        committed = store->WaitUntilCommitted();
        store->Close();
        if (!committed) Log::Error("Some preferences could not be saved to " + store->FilePath().string());
    }
    // Prefs holds a plain pointer, so it must let go before the store is destroyed.
    platform::Prefs::Use(nullptr);
    store.reset();
    render.reset();
    engine.reset();
    window.reset();
    signals.reset();
    return committed;
}

// Latches: once a request has been seen, the answer stays true until the next Start. A session
// without an engine counts as stopped, which keeps the run methods from touching a null engine.
bool GameSession::Stopped() {
    if (!engine) return true;
    if (quit) return true;
    if (engine->QuitRequested() || signals->Requested() || (window && window->QuitRequested())) quit = true;
    return quit;
}

// Callers must check Stopped first, since engine is used unchecked. Without a window each frame
// lasts exactly frameTime, which makes headless runs repeatable in their timing.
bool GameSession::RunFrame() {
    if (!window) {
        engine->RunFrame(frameTime);
        return true;
    }
    window->PollEvents();
    if (window->QuitRequested()) return false;
    if (window->Minimized()) {
        window->Idle(); // the game clock stands still meanwhile
        return false;
    }
    engine->RunFrame(window->NextFrameTime());
    return true;
}

void GameSession::RunFrames(int64_t count) {
    // Only frames really played are counted, so a minimised window uses up none of them. A count
    // of 0 plays nothing.
    for (int64_t i = 0; i < count && !Stopped();)
        if (RunFrame()) ++i;
}

void GameSession::RunUntilClosed() {
    // In effect no limit: at 60 frames a second this count lasts billions of years, so Stopped
    // ends the loop.
    RunFrames(std::numeric_limits<int64_t>::max());
}

void GameSession::RunSeconds(double seconds) {
    // Float frame times add up to slightly more than the exact sum, so only guard against rounding down.
    constexpr double TOLERANCE = 1e-6;
    double waited = 0;
    while (waited + TOLERANCE < seconds && !Stopped()) {
        const double before = platform::Time::Now();
        if (!RunFrame()) continue;
        const double advanced = platform::Time::Now() - before;
        // While the game is paused its clock does not advance; counting 1/60 s instead keeps the
        // loop from running forever.
        waited += advanced > 0 ? advanced : frameTime;
    }
}

void GameSession::Restart() {
    if (Stopped()) return;
    // Without a manager in the scene, reloading the active scene is the nearest equivalent.
    if (OrvoTemplate::GameManager* manager = OrvoTemplate::GameManager::instance.Get())
        manager->RestartScene();
    else
        platform::SceneManager::LoadScene(platform::SceneManager::ActiveSceneIndex());
    RunFrame();
}

bool GameSession::Screenshot(const std::string& path) {
    if (!engine) return false;
    std::string error;
    if (!render) {
        err << "islehold: screenshot '" << path << "' not taken: this session has no renderer\n";
        return false;
    }
    if (render->Screenshot(path, &error)) return true;
    err << "islehold: " << error << "\n";
    return false;
}

void GameSession::Dump() {
    if (!engine) return;
    // Flushed at once, so a program that plays turn by turn gets its answer before it sends the
    // next command.
    out << snapshot.ToJson() << '\n' << std::flush;
}

void GameSession::Quit() {
    // Only sets the flag; the engine stays up until Finish, so a dump or screenshot can still
    // follow.
    quit = true;
}
