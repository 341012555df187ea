#pragma once
// GLBackend: draws RenderFrames with OpenGL 3.3 core (shaders kept within GLES 3.0) into a window, or
// into an offscreen framebuffer for screenshots. Passes: the sun's shadow map, the background
// gradient, opaque mesh batches (instanced), blended mesh batches, world quads, then the UI.
// GPU copies of meshes and textures are cached and follow their assets' versions.
#include "platform/render/RenderBackend.h"

#include <memory>
#include <string>

namespace platform {

class Window;

class GLBackend final : public RenderBackend {
public:
    // Needs the window's GL context to be current; none, with the reason in *error, when the
    // shaders do not build on this driver.
    static std::unique_ptr<GLBackend> Create(Window& window, std::string* error = nullptr);
    ~GLBackend() override;

    const char* Name() const override { return "gl"; }
    bool TargetSize(int& width, int& height) const override;
    void Draw(const RenderFrame& frame) override; // to the window, then presents it
    bool DrawOffscreen(const RenderFrame& frame, std::vector<uint8_t>& rgba, std::string* error) override;

private:
    struct State;
    GLBackend(Window& window);
    void DrawFrame(const RenderFrame& frame, unsigned framebuffer);

    Window* window;
    std::unique_ptr<State> state;
};

} // namespace platform
