#pragma once
// GameSession: one run of the game: the engine, the preference store on the data directory, the island
// scene, and the frame loop the command line or a script drives. main() and the tests both use it.
#include "app/StateSnapshot.h"
#include "platform/math/Vector2.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

namespace platform {
class Engine;
class PrefStore;
class RenderSystem;
} // namespace platform

struct AppOptions;
class StopSignals;
class WindowedRun;

class GameSession {
public:
    static constexpr float HEADLESS_FRAME_TIME = 1.0f / 60.0f;

    // Snapshots go to out, nothing else does; err gets the session's own complaints (a screenshot that
    // could not be written).
    GameSession(std::ostream& out, std::ostream& err);
    ~GameSession(); // finishes a session that was not finished
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Opens the window (unless headless), creates the engine, opens the store, registers the content (from
    // options.content, else found beside the program) and asks for the island scene (built at the first
    // frame). A headless run that will take screenshots
    // gets an offscreen GL context for them. False with the reason in *error when the window, that
    // context, the store or the content cannot be had; missing content, window or context is found
    // before anything is written.
    bool Start(const AppOptions& options, std::string* error, bool screenshots = false);
    // Shuts the game down, then commits and closes the store. False when saves could not be written.
    bool Finish();
    bool Started() const { return engine != nullptr; }

    // The frame loop; every call returns early once the session has stopped.
    void RunFrames(int64_t count);
    void RunSeconds(double seconds); // game seconds; a paused game counts real frame time instead
    void RunUntilClosed();           // a windowed run's default: until the window closes
    void Restart();                  // as the in-game button, then plays the frame that reloads the scene
    // The scene as it is now, drawn offscreen and written as a PNG. A file that cannot be written is
    // reported on err and changes nothing else.
    bool Screenshot(const std::string& path);
    bool Windowed() const { return window != nullptr; }
    void Dump(); // one snapshot line on out
    void Quit(); // no further frames
    // A script error: no further frames, and the program exits with status 2 after saving.
    void Fail(std::string message) {
        failure = std::move(message);
        quit = true;
    }
    const std::string& Failure() const { return failure; }
    bool Stopped(); // quit, SIGINT/SIGTERM, or the game asked to quit

    StateSnapshot& Snapshot() { return snapshot; }
    platform::Vector2& ScriptPointer() { return scriptPointer; } // where the script's finger last was
    platform::Engine& GetEngine() { return *engine; }

private:
    bool RunFrame(); // false when no frame was played (a minimised window)

    std::ostream& out;
    std::ostream& err;
    StateSnapshot snapshot = StateSnapshot::Standard();
    std::unique_ptr<StopSignals> signals;
    std::unique_ptr<WindowedRun> window;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::RenderSystem> render; // goes before the engine and the window
    std::unique_ptr<platform::PrefStore> store;
    float frameTime = HEADLESS_FRAME_TIME;
    platform::Vector2 scriptPointer;
    bool quit = false;
    std::string failure;
};
