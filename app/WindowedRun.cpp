/*
 * Opens the game window with its GL renderer and drives input and frame timing for a run. Open
 * makes the window and then the renderer on it; the renderer waits here until TakeBackend hands it
 * over. PollEvents passes pointers to the UI queue, while NextFrameTime measures and paces frames.
 * Both PollEvents and Idle clear the timing flag, so time spent away never reaches the game.
 */
#include "app/WindowedRun.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/render/GLBackend.h"
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <thread>

namespace {

constexpr float FIRST_FRAME_TIME = 1.0f / 60.0f;
constexpr auto IDLE_WAIT = std::chrono::milliseconds(50);

} // namespace

// Returns null on failure, and the half-built run is destroyed with whatever it had opened. The
// error pointer may be null when the renderer fails.
std::unique_ptr<WindowedRun> WindowedRun::Open(std::string* error) {
    platform::WindowOptions options;
    options.width = WIDTH;
    options.height = HEIGHT;
    options.resizable = true;
    options.highDpi = true;
    std::unique_ptr<WindowedRun> run(new WindowedRun());
    run->window = platform::Window::Open(options, error);
    if (!run->window) return nullptr;
    std::string why;
    run->backend = platform::GLBackend::Create(*run->window, &why);
    if (!run->backend) {
        if (error)
            *error = "The game's shaders do not build on this OpenGL driver (" + why +
                     "). Run with --headless to play without a window.";
        return nullptr;
    }
    platform::Log::Info("Window open: " + std::to_string(run->window->DrawableWidth()) + " x " +
                        std::to_string(run->window->DrawableHeight()) + " pixels, video '" +
                        run->window->VideoDriver() + "', GL " + run->window->GLVersion());
    return run;
}

// Stays in this file because the header only forward-declares RenderBackend, which unique_ptr must
// know in full to delete.
WindowedRun::~WindowedRun() = default;

// Leaves the member empty, so a second call returns null.
std::unique_ptr<platform::RenderBackend> WindowedRun::TakeBackend() {
    return std::move(backend);
}

void WindowedRun::StartAudio() {
    platform::AudioSystem::Get().OpenDevice();
}

void WindowedRun::PollEvents() {
    window->PollEvents(events);
    for (const platform::WindowEvent& event : events) {
        switch (event.type) {
        case platform::WindowEvent::Type::Pointer: {
            platform::UISystem& ui = platform::UISystem::Get();
            const platform::PointerEvent& p = event.pointer;
            if (p.kind == platform::PointerEvent::Down)
                ui.QueuePointerDown(p.pointerId, p.position);
            else if (p.kind == platform::PointerEvent::Move)
                ui.QueuePointerMove(p.pointerId, p.position);
            else
                ui.QueuePointerUp(p.pointerId, p.position);
            break;
        }
        case platform::WindowEvent::Type::Minimized:
        case platform::WindowEvent::Type::Restored:
            timing = false; // the time away is not game time
            break;
        case platform::WindowEvent::Type::Quit:
        case platform::WindowEvent::Type::Resized:
            break; // the frame loop asks QuitRequested; the renderer follows the drawable's size
        }
    }
}

void WindowedRun::Idle() {
    timing = false;
    std::this_thread::sleep_for(IDLE_WAIT);
}

float WindowedRun::NextFrameTime() {
    using Seconds = std::chrono::duration<float>;
    auto now = std::chrono::steady_clock::now();
    if (!timing) {
        timing = true;
        lastFrame = now;
        return FIRST_FRAME_TIME;
    }
    float elapsed = std::chrono::duration_cast<Seconds>(now - lastFrame).count();
    // A frame after 1 ms sleeps about 3.2 ms to reach 1/240 s. The clock is read again because a
    // sleep can overrun.
    if (elapsed < MIN_FRAME_TIME) {
        std::this_thread::sleep_for(Seconds(MIN_FRAME_TIME - elapsed));
        now = std::chrono::steady_clock::now();
        elapsed = std::chrono::duration_cast<Seconds>(now - lastFrame).count();
    }
    lastFrame = now;
    // lastFrame already holds the real time, so what the clamp cuts off is dropped: a 0.5 s stall
    // plays as 1/15 s and is not caught up later.
    return std::clamp(elapsed, MIN_FRAME_TIME, MAX_FRAME_TIME);
}
