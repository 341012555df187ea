#pragma once
// OffscreenCapture: the renderer of a headless run that takes screenshots. Frames are batched as for the
// headless backend and drawn nowhere; only a screenshot draws, into an offscreen GL target of a hidden
// window on SDL's offscreen video driver, so no display is needed.
#include "platform/render/RenderBackend.h"

#include <memory>
#include <string>

namespace platform {
class GLBackend;
class Window;
} // namespace platform

class OffscreenCapture final : public platform::RenderBackend {
public:
    // None when no GL 3.3 context can be made offscreen; *error says why.
    static std::unique_ptr<OffscreenCapture> Open(std::string* error);
    ~OffscreenCapture() override;

    const char* Name() const override { return "offscreen-capture"; }
    void Draw(const platform::RenderFrame& frame) override; // draws nothing
    bool DrawOffscreen(const platform::RenderFrame& frame, std::vector<uint8_t>& rgba,
                       std::string* error) override;

private:
    OffscreenCapture();

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::GLBackend> gl; // before the window goes, so the context is still there
};
