#pragma once
// RenderBackend: what RenderSystem hands a frame to. GLBackend draws it; HeadlessBackend does not.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct RenderFrame;

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* Name() const = 0;
    // The size of what Draw draws into (a window's drawable), when there is one.
    virtual bool TargetSize(int& width, int& height) const {
        (void)width, (void)height;
        return false;
    }
    virtual void Draw(const RenderFrame& frame) = 0;
    // Draws into an offscreen target of the frame's size and reads it back: RGBA8, bottom row first.
    // False with the reason in *error when this backend cannot.
    virtual bool DrawOffscreen(const RenderFrame& frame, std::vector<uint8_t>& rgba, std::string* error) = 0;
};

} // namespace platform
