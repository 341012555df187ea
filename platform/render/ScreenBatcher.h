#pragma once
// ScreenBatcher: turns a ScreenDrawList into the frame's screen quads, keeping its order: images become
// quads (or a fan for radial fills), texts are laid out on the font atlas. Consecutive pieces with the
// same texture share a draw call. Whatever lies wholly off the screen is skipped.
#include "platform/render/RenderFrame.h"
#include "platform/render/ScreenDrawList.h"
#include "platform/render/TextLayout.h"

namespace platform {

class ScreenBatcher {
public:
    void Build(const ScreenDrawList& list, const TextFaces& faces, RenderFrame& frame);

private:
    void AddImage(const ScreenImage& image, RenderFrame& frame);
    void AddText(const ScreenDrawList& list, const ScreenText& text, const TextFaces& faces,
                 RenderFrame& frame);

    TextLayout layout;
};

} // namespace platform
