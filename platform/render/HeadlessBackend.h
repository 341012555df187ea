#pragma once
// HeadlessBackend: draws nothing and needs no display. RenderSystem still batches every frame for it,
// so the statistics of a headless run are those a window would show.
#include "platform/render/RenderBackend.h"

namespace platform {

class HeadlessBackend final : public RenderBackend {
public:
    const char* Name() const override { return "headless"; }
    void Draw(const RenderFrame& frame) override;
    bool DrawOffscreen(const RenderFrame& frame, std::vector<uint8_t>& rgba, std::string* error) override;
    int FramesSeen() const { return framesSeen; }

private:
    int framesSeen = 0;
};

} // namespace platform
