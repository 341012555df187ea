#pragma once
// Texture: RGBA8 pixels on the CPU, row 0 at the bottom. Backends upload it when they draw it.
#include "platform/core/Asset.h"
#include "platform/math/Color.h"

#include <cstdint>
#include <vector>

namespace platform {

class Texture : public Asset {
public:
    Texture() = default;
    Texture(int width, int height, Color fill = Color::Clear());

    int Width() const { return width; }
    int Height() const { return height; }
    void SetPixel(int x, int y, Color color); // ignored outside the texture
    Color GetPixel(int x, int y) const;       // clear outside the texture
    const std::vector<uint8_t>& Pixels() const { return pixels; }
    uint64_t Version() const { return version; } // changes with every edit, so uploads can be cached

private:
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint64_t version = 1;
};

} // namespace platform
