/*
 * Turns SDL2 into the game's window: a GL context to draw in and a stream of WindowEvents. Open
 * does the setup in a fixed order (video driver, GL attributes, window, context, version check)
 * and hands out a Window only when every step has succeeded, so the other methods use the SDL
 * window without checking it. PollEvents translates SDL's queue and, on the way, updates the
 * minimised and quit flags that the header's getters return. In the browser SwapBuffers also sets
 * the pace, because it waits there for the page's next frame.
 */
#include "platform/device/Window.h"

#include "platform/core/Log.h"

#include <SDL.h>
#include <epoxy/gl.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cstdlib>
#include <string>
#include <string_view>

namespace platform {

// Open fills this in stage by stage and may give up after any of them, so each member says whether
// its stage was reached and needs undoing.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool videoStarted = false;

    ~Impl() {
        // Teardown runs in reverse order of creation: the context was made for the window, and
        // both need the video subsystem.
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {
const char* HEADLESS_HINT = "Run with --headless to play without a window, or set SDL_VIDEODRIVER=offscreen "
                            "to draw (and take screenshots) without a display.";

// SDL finger ids are large and arbitrary; pointer 0 is the mouse, so fingers start at 1.
int FingerPointerId(SDL_FingerID finger) {
    // The remainder is at most 0x3FFFFFFE, so the result lies in 1 to 0x3FFFFFFF and fits an int
    // without reaching 0, the mouse. Going through unsigned keeps a negative id from giving a
    // negative remainder. Nothing is stored: a finger gets the same number for its press, moves
    // and release because its SDL id stays the same.
    return 1 + static_cast<int>(static_cast<unsigned long long>(finger) % 0x3FFFFFFFull);
}
// True when SDL ended up on a driver without visible output that the environment did not name
// exactly. With "offscreen" running, SDL_VIDEODRIVER=offscreen gives false, while an unset
// variable or another value gives true.
bool ShowsNothingUnasked(const std::string& driver) {
    if (driver != "offscreen" && driver != "dummy" && driver != "evdev") return false;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return !asked || std::string_view(asked) != driver;
}

#ifdef __EMSCRIPTEN__
constexpr bool IN_BROWSER = true;
// Frames follow the display: the loop waits for the page's next animation frame (none while the tab
// is hidden). ASYNCIFY lets this wait return into the frame loop.
// clang-format off
EM_ASYNC_JS(void, WaitForAnimationFrame, (), {
    if (Module.isleholdFrameEnd) Module.isleholdFrameEnd();
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
    if (Module.isleholdFrameStart) Module.isleholdFrameStart();
});
// clang-format on
#else
constexpr bool IN_BROWSER = false;
#endif

} // namespace

Window::Window() : impl(std::make_unique<Impl>()) {}

// Defined here because destroying impl needs the complete Impl. The body runs before impl is
// released, and also when Open drops a half-built window.
Window::~Window() {
#ifdef __EMSCRIPTEN__
    // After the first wait for a frame, main's return no longer reaches the page: say so here.
    EM_ASM({
        if (Module.isleholdWindowClosed) Module.isleholdWindowClosed();
    });
#endif
}

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
    // Callers build the message, SDL_GetError included, before the half-built window is destroyed
    // on return, so cleanup cannot replace the error text.
    auto fail = [&](const std::string& what) -> std::unique_ptr<Window> {
        if (error) *error = what + " " + HEADLESS_HINT;
        return nullptr;
    };
    if (options.width <= 0 || options.height <= 0)
        return fail("The window size " + std::to_string(options.width) + " x " +
                    std::to_string(options.height) + " is not positive.");
    // SDL picks its driver while the video subsystem starts, so the hint has to be in place before
    // that call.
    if (options.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    std::unique_ptr<Window> window(new Window());
    int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (options.offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER); // a later window may want a real display
    if (started != 0)
        return fail(std::string("No display: SDL could not start its video (") + SDL_GetError() + ").");
    // Set only after a successful start, so that Impl's destructor balances exactly one
    // SDL_InitSubSystem.
    window->impl->videoStarted = true;
    const char* driverName = SDL_GetCurrentVideoDriver();
    window->driver = driverName ? driverName : "";
    // With no X11 or Wayland display SDL quietly falls back to drivers that show nothing; a window no
    // one can see (or close) is only wanted when asked for.
    if (!options.offscreen && ShowsNothingUnasked(window->driver))
        return fail("No display: neither X11 nor Wayland could be reached (is DISPLAY or WAYLAND_DISPLAY "
                    "set?), and SDL's '" +
                    window->driver + "' video driver would show nothing.");

#ifdef __EMSCRIPTEN__
    // WebGL 2; the frame loop paces itself on the display, so SDL's own yield after a swap is off.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_ASYNCIFY, "0");
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    // GL attributes are read when the window and context are created; setting them later would not
    // affect this window.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (options.offscreen) flags |= SDL_WINDOW_HIDDEN;
    window->impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                            SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window->impl->window)
        return fail(std::string("No window: SDL could not create one on the '") + window->driver +
                    "' video driver (" + SDL_GetError() + ").");
    // Creating the context also makes it current, which the version query and glGetString below
    // depend on.
    window->impl->context = SDL_GL_CreateContext(window->impl->window);
    if (!window->impl->context)
        return fail(std::string("No OpenGL 3.3 core context could be created (") + SDL_GetError() + ").");
    // Encoded as major * 10 + minor: 3.3 is 33. A desktop driver reporting 32 is refused and named
    // "3.2" in the message, while GL ES passes from 30.
    int version = epoxy_gl_version();
    if (epoxy_is_desktop_gl() ? version < 33 : version < 30)
        return fail("OpenGL 3.3 is needed but the driver offers " + std::to_string(version / 10) + "." +
                    std::to_string(version % 10) + ".");
    const auto* glName = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    window->glVersion = glName ? glName : "?";
    if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync)
        SDL_GL_SetSwapInterval(0); // no vsync on this driver: the clock still paces frames
    return window;
}

void Window::MakeCurrent() {
    SDL_GL_MakeCurrent(impl->window, impl->context);
}
void Window::SwapBuffers() {
    SDL_GL_SwapWindow(impl->window);
#ifdef __EMSCRIPTEN__
    WaitForAnimationFrame();
#endif
}

int Window::Width() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl->window, &w, &h);
    return w;
}

int Window::Height() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl->window, &w, &h);
    return h;
}

int Window::DrawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl->window, &w, &h);
    return w;
}

int Window::DrawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl->window, &w, &h);
    return h;
}

bool Window::IsFullscreen() const {
    return (SDL_GetWindowFlags(impl->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::SetFullscreen(bool value) {
    if (SDL_SetWindowFullscreen(impl->window, value ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        Log::Warning(std::string("Full screen could not be changed: ") + SDL_GetError());
}

// For a 540 x 960 window with a 1080 x 1920 drawable both scales are 2: the top-left point (0, 0)
// becomes (1, 1919) and the bottom-left point (0, 959) becomes (1, 1).
Vector2 Window::MouseToPixels(int x, int y) const {
    // Mouse positions are points from the top-left; pointers are drawable pixels from the lower-left,
    // taken at the centre of the point.
    int w = Width(), h = Height();
    // A window of zero width has no ratio to take, so the scale falls back to 1 instead of
    // dividing by zero.
    float sx = w > 0 ? static_cast<float>(DrawableWidth()) / static_cast<float>(w) : 1.0f;
    float sy = h > 0 ? static_cast<float>(DrawableHeight()) / static_cast<float>(h) : 1.0f;
    return {(static_cast<float>(x) + 0.5f) * sx, (static_cast<float>(h - y) - 0.5f) * sy};
}

void Window::PollEvents(std::vector<WindowEvent>& out) {
    out.clear();
    auto pointer = [&out](PointerEvent::Kind kind, int id, Vector2 position) {
        WindowEvent e;
        e.type = WindowEvent::Type::Pointer;
        e.pointer = {kind, id, position};
        out.push_back(e);
    };
    auto simple = [&out](WindowEvent::Type type, int width = 0, int height = 0) {
        WindowEvent e;
        e.type = type;
        e.width = width;
        e.height = height;
        out.push_back(e);
    };
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT:
            // Stays set for the life of the window, so QuitRequested still answers true after the
            // event itself has been consumed.
            quitRequested = true;
            simple(WindowEvent::Type::Quit);
            break;
        case SDL_KEYDOWN:
            // Without this, holding F11 would keep flipping full screen.
            if (event.key.repeat) break;
            if (event.key.keysym.sym == SDLK_ESCAPE && !IN_BROWSER) { // a page is left, not quit
                quitRequested = true;
                simple(WindowEvent::Type::Quit);
            } else if (event.key.keysym.sym == SDLK_F11) {
                SetFullscreen(!IsFullscreen());
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Touches also arrive as mouse clicks; they are reported once, as fingers.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            pointer(event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Down : PointerEvent::Up, 0,
                    MouseToPixels(event.button.x, event.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || !(event.motion.state & SDL_BUTTON_LMASK)) break;
            pointer(PointerEvent::Move, 0, MouseToPixels(event.motion.x, event.motion.y));
            break;
        // For a 1080 x 1920 drawable, a touch at (0.5, 0.25) becomes (540, 1440). No half-point
        // shift is needed, unlike for the mouse, since fractions are not whole points.
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window from its top-left.
            Vector2 position{event.tfinger.x * static_cast<float>(DrawableWidth()),
                             (1.0f - event.tfinger.y) * static_cast<float>(DrawableHeight())};
            PointerEvent::Kind kind = event.type == SDL_FINGERDOWN ? PointerEvent::Down
                                      : event.type == SDL_FINGERUP ? PointerEvent::Up
                                                                   : PointerEvent::Move;
            pointer(kind, FingerPointerId(event.tfinger.fingerId), position);
            break;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                // SDL's event carries the size in points, so the drawable size is asked for
                // instead.
                simple(WindowEvent::Type::Resized, DrawableWidth(), DrawableHeight());
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                minimized = true;
                simple(WindowEvent::Type::Minimized);
                break;
            case SDL_WINDOWEVENT_RESTORED:
                // SDL also sends this when a maximised window returns to normal; the flag lets
                // through only a restore that follows a minimise.
                if (minimized) {
                    minimized = false;
                    simple(WindowEvent::Type::Restored);
                }
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
}

} // namespace platform
