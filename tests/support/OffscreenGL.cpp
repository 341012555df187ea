/*
 * Builds a hidden window, then a GL backend on it, then the render system that takes over the
 * backend, each step needing the one before.
 */
#include "tests/support/OffscreenGL.h"

#include "platform/device/Device.h"
#include "platform/render/GLBackend.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_support {

bool OffscreenGL::Open(platform::Engine& engine, int width, int height, std::string& error) {
    // SDL reads this when its video starts, so it precedes Window::Open; the 1 replaces a driver
    // already set.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    platform::WindowOptions options;
    options.offscreen = true;
    options.vsync = false;
    options.width = width;
    options.height = height;
    window = platform::Window::Open(options, &error);
    if (!window) return false;
    std::unique_ptr<platform::RenderBackend> backend = platform::GLBackend::Create(*window, &error);
    if (!backend) {
        // ADD_FAILURE doesn't leave the function, and the window stays open until Close().
        ADD_FAILURE() << "a GL context opened but the renderer did not start: " << error;
        return false;
    }
    render = platform::RenderSystem::Install(engine, std::move(backend));
    platform::Device::SetScreenSize(width, height);
    return true;
}

void OffscreenGL::Close() {
    render.reset();
    window.reset();
}

} // namespace testing_support
