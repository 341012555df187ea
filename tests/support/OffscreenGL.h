#pragma once
// OffscreenGL: a real GL 3.3 context with no display, and the engine's renderer drawing into it, for
// tests that look at pixels or count what drawing costs.
#include "platform/device/Window.h"
#include "platform/render/RenderSystem.h"

#include <memory>
#include <string>

namespace platform {
class Engine;
}

namespace testing_support {

struct OffscreenGL {
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::RenderSystem> render;

    // Opens the context, installs the renderer on `engine` and sets the screen size. False, with the
    // reason in `error`, where no context can be made (the caller ends the test with
    // END_TEST_WITHOUT_GL); a renderer that fails on a context that opened is a test failure.
    bool Open(platform::Engine& engine, int width, int height, std::string& error);
    // The renderer first, while the engine and the context still exist.
    void Close();
    ~OffscreenGL() { Close(); }
};

} // namespace testing_support
