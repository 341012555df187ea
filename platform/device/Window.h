#pragma once
// Window: the game's SDL2 window with a GL 3.3 core context, portrait 540 x 960 points by default,
// resizable and high-DPI aware (the drawable may have more pixels than the window has points). F11
// toggles full screen and Esc asks to quit; both are handled here. PollEvents hands out the raw input:
// the left mouse button as pointer 0 (moves only while it is held) and touch fingers as pointers 1 and up, in
// drawable pixels from the lower-left corner, plus quit, resize and minimise/restore. With
// SDL_VIDEODRIVER=offscreen (or `offscreen` set) the window is invisible but the GL context is real, for
// screenshots with no display.
#include "platform/math/Vector2.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

struct WindowOptions {
    std::string title = "Islehold";
    int width = 540; // points
    int height = 960;
    bool resizable = true;
    bool highDpi = true;
    bool fullscreen = false;
    bool vsync = true;
    bool offscreen = false; // use SDL's offscreen video driver: no display needed, nothing shown
};

// A press, move or release of one pointer: the mouse (0) or a finger (1 and up).
struct PointerEvent {
    enum Kind { Down, Move, Up };
    Kind kind = Down;
    int pointerId = 0;
    Vector2 position; // drawable pixels from the lower-left corner
};

struct WindowEvent {
    enum class Type { Pointer, Quit, Resized, Minimized, Restored };
    Type type = Type::Pointer;
    PointerEvent pointer;      // Type::Pointer
    int width = 0, height = 0; // Type::Resized: the new drawable size in pixels
};

class Window {
public:
    // None when there is no display, no GL or a GL older than 3.3; *error says which, and how to run
    // without a window.
    static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Replaces out's contents with what happened since the last call (reusing its storage).
    void PollEvents(std::vector<WindowEvent>& out);
    void SwapBuffers();
    void MakeCurrent();

    int Width() const; // points
    int Height() const;
    int DrawableWidth() const; // pixels
    int DrawableHeight() const;
    bool IsMinimized() const { return minimized; }
    bool IsFullscreen() const;
    void SetFullscreen(bool value);
    bool QuitRequested() const { return quitRequested; }
    const std::string& VideoDriver() const { return driver; }
    const std::string& GLVersion() const { return glVersion; } // as the driver names it

private:
    struct Impl;
    Window();
    Vector2 MouseToPixels(int x, int y) const;

    std::unique_ptr<Impl> impl;
    std::string driver;
    std::string glVersion;
    bool minimized = false;
    bool quitRequested = false;
};

} // namespace platform
