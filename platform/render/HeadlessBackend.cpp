/*
 * Counts the frames it is given and refuses offscreen drawing with a reason.
 */
#include "platform/render/HeadlessBackend.h"

namespace platform {

void HeadlessBackend::Draw(const RenderFrame&) {
    ++framesSeen;
}

bool HeadlessBackend::DrawOffscreen(const RenderFrame&, std::vector<uint8_t>& rgba, std::string* error) {
    // Emptied so that no earlier picture is left for the caller.
    rgba.clear();
    if (error)
        *error = "The headless renderer draws nothing, so it has no picture to save; screenshots need the GL "
                 "renderer (with no display, run with SDL_VIDEODRIVER=offscreen)";
    return false;
}

} // namespace platform
