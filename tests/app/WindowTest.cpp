// Playing in a window: where there is no display the game says so and how to play headless, and
// touches no save; on SDL's offscreen driver (a real GL context, nothing shown) a windowed run plays,
// saves and quits; window input reaches the UI's queue and time away from the window is no game time.
#include "app/WindowedRun.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/UISystem.h"
#include "tests/support/NeedsGL.h"
#include "tests/support/ProcessRunner.h"
#include "tests/support/TempDir.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// No X server, no Wayland, and SDL told to use X11 all the same: what a bare server looks like.
const std::vector<std::string> NO_DISPLAY = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"};
// The same with SDL left to pick a driver: it falls back to ones that show nothing.
const std::vector<std::string> NO_DISPLAY_SDL_CHOOSES = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
// These settings go to the child process only. SDL's dummy audio driver plays to no device, so the
// run needs neither a screen nor sound hardware.
const std::vector<std::string> OFFSCREEN = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};

// Finds out whether a GL window can be had here by opening one and keeping only the yes or no. On
// failure the reason is left in why for the caller to report.
bool OffscreenGL(std::string* why) {
    platform::WindowOptions options;
    options.offscreen = true;
    return platform::Window::Open(options, why) != nullptr;
}

// Reads a directory tree into a map from file name to content, so that two states of the saves can
// be compared with ==. The key is the bare name without its folder, so of two files with the same
// name in different folders one entry remains. A missing directory gives the same empty map as an
// empty one, which is why callers that care also test for existence.
std::map<std::string, std::string> FilesIn(const fs::path& dir) {
    std::map<std::string, std::string> files;
    if (!fs::exists(dir)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Runs the game as a child process against a data directory of its own. dataDir is only a path
// here: nothing creates it, so a test can tell whether the game did.
class WindowTest : public ::testing::Test {
protected:
    // Must stay above dataDir, which is built from it: members are initialised in the order they
    // are declared.
    testing_support::TempDir root{"window"};
    fs::path dataDir = root / "data";

    // The echo is a process-wide switch, so it is turned off for the length of a test and back on
    // in TearDown.
    void SetUp() override { platform::Log::SetEcho(false); }
    void TearDown() override { platform::Log::SetEcho(true); }
    // Writes a script and returns its path. The stream is a temporary that closes at the end of
    // its statement, so the file is complete before a child process reads it. The name is fixed,
    // so a second call within one test replaces the first script.
    fs::path Script(const std::string& text) {
        fs::path file = root / "play.txt";
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    // Stores an integer through the game's own prefs command, which also creates the data
    // directory if it is not there yet. A failed ASSERT_TRUE returns from this helper, not from
    // the test that called it.
    void SetPref(const std::string& key, const std::string& value) {
        ProcessResult r =
            ProcessRunner::RunIslehold({"prefs", "--data-dir", dataDir.string(), "set", key, "int", value});
        ASSERT_TRUE(r.Exited(0)) << r.err;
    }
};

// Whatever needs a drawing surface fails before the game starts, with the reason and the way out.
TEST_F(WindowTest, WithoutADisplayTheGameSaysWhatIsMissingAndWritesNothing) {
    // The environment member is a reference, which works because the lists it names live at
    // namespace scope. The scripted case writes its file while the table is built, into root and
    // not dataDir, so the remove_all below does not take it away.
    const struct {
        const char* what;
        std::vector<std::string> args;
        const std::vector<std::string>& environment;
        std::vector<std::string> mentions;
    } cases[] = {
        {"a window", {"--frames", "5"}, NO_DISPLAY, {"No display", "--headless"}},
        {"a window until closed", {}, NO_DISPLAY, {"No display", "--headless"}},
        {"a window on SDL's pick", {}, NO_DISPLAY_SDL_CHOOSES, {"No display", "DISPLAY", "--headless"}},
        {"a final screenshot",
         {"--headless", "--frames", "5", "--screenshot", "x.png"},
         NO_DISPLAY,
         {"screenshots", "OpenGL"}},
        {"a scripted screenshot",
         {"--headless", "--script", Script("frames 2\nscreenshot y.png\n").string()},
         NO_DISPLAY,
         {"screenshots", "OpenGL"}},
    };
    // The first pass has no data directory at all; the second has one holding two preferences.
    // Both start from a wiped directory.
    for (bool existingSaves : {false, true}) {
        fs::remove_all(dataDir);
        if (existingSaves) {
            SetPref("money", "55");
            SetPref("tutorial", "1");
        }
        // Taken once per pass, before the first case, so a write by one case also shows up in the
        // cases after it.
        const std::map<std::string, std::string> before = FilesIn(dataDir);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (existingSaves ? ", with saves" : ", first run"));
            std::vector<std::string> args = {"--data-dir", dataDir.string()};
            args.insert(args.end(), c.args.begin(), c.args.end());
            ProcessResult r = ProcessRunner::RunIslehold(args, "", c.environment);
            EXPECT_TRUE(r.Exited(1)) << "exit " << r.exitCode << "\n" << r.err;
            for (const std::string& text : c.mentions)
                EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
            // The reason belongs on the error stream; standard output stays empty for whoever
            // parses it.
            EXPECT_TRUE(r.out.empty()) << r.out;
            // On the first pass this demands that the directory is absent, on the second that it
            // is still there. The map comparison below cannot tell a missing directory from an
            // empty one.
            EXPECT_EQ(fs::exists(dataDir), existingSaves) << "no data directory may appear";
            // Comparing inside EXPECT_TRUE keeps the binary contents of the files out of the
            // failure message.
            EXPECT_TRUE(FilesIn(dataDir) == before) << "the saves must be left byte for byte";
            // Both names are relative, so they are looked up in the working directory of the test.
            EXPECT_FALSE(fs::exists("x.png") || fs::exists("y.png"));
        }
    }
}

// The counterpart of the refused cases: the same bare environment, but with no window and no
// screenshot asked for, so the run must succeed and create its store.
TEST_F(WindowTest, HeadlessNeedsNoDisplay) {
    ProcessResult r = ProcessRunner::RunIslehold(
        {"--headless", "--data-dir", dataDir.string(), "--frames", "3"}, "", NO_DISPLAY);
    EXPECT_TRUE(r.Exited(0)) << r.err;
    EXPECT_TRUE(fs::exists(dataDir / "prefs.sqlite"));
}

// A windowed run on the offscreen driver: frames are played on measured time, the screen is the
// window's drawable, and the store is closed intact when the run ends.
TEST_F(WindowTest, AWindowedRunPlaysItsFramesAndClosesItsStore) {
    std::string why;
    // Probing in this process first reports a missing GL with its own reason, instead of as an
    // unexplained exit code of the child.
    if (!OffscreenGL(&why)) END_TEST_WITHOUT_GL(why);
    SetPref("tutorial", "1");
    // Two snapshots are expected: dump prints one after the fourth frame, and --dump-state prints
    // the other when the script has finished its wait.
    ProcessResult r =
        ProcessRunner::RunIslehold({"--data-dir", dataDir.string(), "--script",
                                    Script("frames 4\ndump\nwait 0.2\n").string(), "--dump-state"},
                                   "", OFFSCREEN);
    ASSERT_TRUE(r.Exited(0)) << r.err;
    std::istringstream lines(r.out);
    std::vector<nlohmann::json> snapshots;
    for (std::string line; std::getline(lines, line);)
        snapshots.push_back(nlohmann::json::parse(line));
    // Fatal on purpose, since the checks below index both snapshots.
    ASSERT_EQ(snapshots.size(), 2u) << r.out;
    EXPECT_EQ(snapshots[0]["frame"], 4);
    EXPECT_GT(snapshots[0]["time"].get<double>(), 0);
    EXPECT_EQ(snapshots[0]["scene"], "Island");
    EXPECT_EQ(snapshots[0]["screen"]["width"], 540) << "the screen is the window's drawable";
    EXPECT_EQ(snapshots[0]["screen"]["height"], 960);
    // The wait ends on a frame boundary and may overshoot, so only a lower bound holds; 1e-4
    // allows for rounding. If the first snapshot is at 0.07, the second must be at 0.2699 or
    // later.
    EXPECT_GE(snapshots[1]["time"].get<double>(), snapshots[0]["time"].get<double>() + 0.2 - 1e-4);
    EXPECT_EQ(snapshots[1]["prefs"]["tutorial"], nlohmann::json({{"int", 1}}));

    // A second process opens the store after the first has exited, so this reads what really
    // reached the disk.
    ProcessResult list = ProcessRunner::RunIslehold({"prefs", "--data-dir", dataDir.string(), "list"});
    EXPECT_TRUE(list.Exited(0)) << list.err;
    EXPECT_NE(list.out.find("tutorial"), std::string::npos) << "the store was closed intact:\n" << list.out;
}

// In-process, on the offscreen driver: what SDL reports arrives where the game reads it.
class WindowedRunTest : public ::testing::Test {
protected:
    platform::Engine engine;
    std::unique_ptr<WindowedRun> run;

    void SetUp() override {
        // SDL picks its video driver from this variable when video starts, so it has to be set
        // before Open. It is removed straight afterwards, so child processes and later tests do
        // not inherit it.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        run = WindowedRun::Open(&error);
        unsetenv("SDL_VIDEODRIVER");
        if (!run) END_TEST_WITHOUT_GL(error);
        // Opening a window queues events of its own. They are dropped so that the tests start from
        // an empty queue and can count what they push.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override {
        // The window run goes first, while the engine is still up. When SetUp ended early run is
        // empty, and reset does nothing.
        run.reset();
        engine.Shutdown();
    }
    // SDL_PushEvent copies the event and returns 1 when it was queued; 0 means a filter dropped it
    // and a negative value is an error. The copy lets the tests reuse one local event.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static void PushWindow(SDL_WindowEventID what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        Push(e);
    }
};

// Presses the mouse, drags it, puts a finger down while the button is held, then releases the
// mouse. The overlap shows that the two pointers are tracked apart.
TEST_F(WindowedRunTest, TheMouseIsOneFingerAndTouchesAreTouchesInTheUiQueue) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    Push(e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    // SDL also reports motion with no button held; the mask makes this one a drag, which is
    // expected to count as one of the four queued events.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = 120;
    e.motion.y = 210;
    Push(e);
    e = {};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    // SDL gives touch positions as fractions of the window, unlike the mouse's pixels: on a 540 by
    // 960 window this is the point 270, 240.
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    Push(e);
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 120;
    e.button.y = 210;
    Push(e);
    run->PollEvents();
    platform::UISystem& ui = platform::UISystem::Get();
    EXPECT_EQ(ui.QueuedEvents(), 4u);
    engine.RunFrame(1.0f / 60); // delivers them: the mouse is up again, the finger is still down
    EXPECT_FALSE(ui.IsPointerPressed(0));
    // The mouse is pointer 0. The test does not rely on which id the finger was given, so it
    // searches 1 to 63 and wants exactly one pressed.
    int fingers = 0;
    for (int id = 1; id < 64; ++id)
        fingers += ui.IsPointerPressed(id) ? 1 : 0;
    EXPECT_EQ(fingers, 1);
    EXPECT_FALSE(run->QuitRequested());
}

TEST_F(WindowedRunTest, TimeAwayFromTheWindowIsNoGameTimeAndLongStallsAreClamped) {
    // There is no earlier frame to measure from, so a nominal sixtieth of a second is expected.
    EXPECT_FLOAT_EQ(run->NextFrameTime(), 1.0f / 60) << "the first frame";
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // Holds only while MAX_FRAME_TIME is no more than the 0.15 seconds slept above; a larger limit
    // needs a longer sleep.
    EXPECT_FLOAT_EQ(run->NextFrameTime(), WindowedRun::MAX_FRAME_TIME) << "a stall plays as one short frame";

    PushWindow(SDL_WINDOWEVENT_MINIMIZED);
    run->PollEvents();
    EXPECT_TRUE(run->Minimized());
    // Stands for the loop's turn while minimised. After the restore the next frame must again be a
    // nominal one, neither the time away nor the clamped maximum.
    run->Idle();
    PushWindow(SDL_WINDOWEVENT_RESTORED);
    run->PollEvents();
    EXPECT_FALSE(run->Minimized());
    EXPECT_FLOAT_EQ(run->NextFrameTime(), 1.0f / 60) << "the time minimised is not played";
}

TEST_F(WindowedRunTest, EscAndClosingTheWindowAskToQuit) {
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Esc" : "close");
        std::string error;
        // The run from SetUp or the previous pass is closed before another is opened, so each pass
        // begins with a single window and no quit requested.
        run.reset();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        run = WindowedRun::Open(&error);
        unsetenv("SDL_VIDEODRIVER");
        ASSERT_TRUE(run) << error;
        SDL_Event e{};
        if (escape) {
            e.type = SDL_KEYDOWN;
            e.key.keysym.sym = SDLK_ESCAPE;
        } else {
            e.type = SDL_QUIT;
        }
        Push(e);
        // Pushing alone changes nothing: the request is noticed when the events are polled.
        EXPECT_FALSE(run->QuitRequested());
        run->PollEvents();
        EXPECT_TRUE(run->QuitRequested());
    }
}

} // namespace
