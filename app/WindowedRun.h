#pragma once
// WindowedRun: what a run with a window adds to a session: the portrait game window with its GL
// renderer, window pointer events fed into the UI's queue (the mouse as one finger, touches as
// touches), measured frame times, a clock that stands still while the window is minimised, and quit
// on close or Esc. Open it before anything is saved, so a machine without a display loses nothing.
#include "platform/device/Window.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class RenderBackend;
} // namespace platform

class WindowedRun {
public:
    static constexpr int WIDTH = 540; // points, portrait
    static constexpr int HEIGHT = 960;
    // A long stall (a dragged window, a debugger) plays as one short frame rather than a jump.
    static constexpr float MAX_FRAME_TIME = 1.0f / 15.0f;
    // Without vsync frames are paced to at most this rate.
    static constexpr float MIN_FRAME_TIME = 1.0f / 240.0f;

    // None when there is no display or no usable GL; *error names what is missing and how to run
    // headless.
    static std::unique_ptr<WindowedRun> Open(std::string* error);
    ~WindowedRun();
    WindowedRun(const WindowedRun&) = delete;
    WindowedRun& operator=(const WindowedRun&) = delete;

    // The window's GL renderer, handed over once to the render system (which must go before this does).
    std::unique_ptr<platform::RenderBackend> TakeBackend();
    // Opens the audio device of the running engine.
    void StartAudio();

    // Handles what happened since the last call: pointers go to the running engine's UI queue.
    void PollEvents();
    bool QuitRequested() const { return window->QuitRequested(); }
    bool Minimized() const { return window->IsMinimized(); }
    void Idle(); // while minimised: waits a little instead of playing frames
    // Real time since the previous frame, clamped; the first frame and the one after a minimise play
    // as a 60th of a second.
    float NextFrameTime();

    platform::Window& GetWindow() { return *window; }

private:
    WindowedRun() = default;

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::RenderBackend> backend;
    std::vector<platform::WindowEvent> events;
    std::chrono::steady_clock::time_point lastFrame;
    bool timing = false; // lastFrame holds the previous frame's start
};
