/*
 * Renders screenshots through a GL backend on an offscreen window, while ordinary frames are
 * dropped. Open makes the window first and then the backend on it, and hands out an object only
 * when both exist, which is why DrawOffscreen uses gl without a check.
 */
#include "app/OffscreenCapture.h"

#include "platform/device/Window.h"
#include "platform/render/GLBackend.h"

namespace {

// The window's message ends in advice on running without a window, which a headless run already does.
std::string WithoutWindowAdvice(const std::string& error) {
    const size_t advice = error.find(" Run with --headless");
    return advice == std::string::npos ? error : error.substr(0, advice);
}

} // namespace

// Defined here, where Window and GLBackend are complete types, as unique_ptr needs that to delete
// them.
OffscreenCapture::OffscreenCapture() = default;
OffscreenCapture::~OffscreenCapture() = default;

std::unique_ptr<OffscreenCapture> OffscreenCapture::Open(std::string* error) {
    platform::WindowOptions options;
    options.offscreen = true;
    options.vsync = false;
    options.resizable = false;
    std::string why;
    // Uses plain new because make_unique cannot reach the private constructor.
    std::unique_ptr<OffscreenCapture> capture(new OffscreenCapture());
    capture->window = platform::Window::Open(options, &why);
    if (capture->window) capture->gl = platform::GLBackend::Create(*capture->window, &why);
    // A failed window leaves gl null as well, so this one test catches both failures, with the
    // reason in why.
    if (!capture->gl) {
        if (error)
            *error = "screenshots need an OpenGL 3.3 context drawn offscreen (SDL's 'offscreen' video "
                     "driver over EGL), and none could be made: " +
                     WithoutWindowAdvice(why) + " Run without screenshots to play headless.";
        return nullptr;
    }
    return capture;
}

void OffscreenCapture::Draw(const platform::RenderFrame&) {}

bool OffscreenCapture::DrawOffscreen(const platform::RenderFrame& frame, std::vector<uint8_t>& rgba,
                                     std::string* error) {
    return gl->DrawOffscreen(frame, rgba, error);
}
