/*
 * Keeps pixels as four bytes each, row after row, and converts to and from Color on access.
 */
#include "platform/render/Texture.h"

namespace platform {

// A negative size becomes 0, which leaves no pixels at all.
Texture::Texture(int w, int h, Color fill) : width(w > 0 ? w : 0), height(h > 0 ? h : 0) {
    pixels.resize(static_cast<size_t>(width) * height * 4);
    ColorBytes b = fill.ToBytes();
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = b.r;
        pixels[i + 1] = b.g;
        pixels[i + 2] = b.b;
        pixels[i + 3] = b.a;
    }
}

void Texture::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    ColorBytes b = color.ToBytes();
    // Widened before multiplying, so large textures do not overflow int.
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    pixels[i] = b.r;
    pixels[i + 1] = b.g;
    pixels[i + 2] = b.b;
    pixels[i + 3] = b.a;
    // Reached only by writes inside the texture; ignored ones keep the version.
    ++version;
}

Color Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
    size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return Color::FromBytes(pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]);
}

} // namespace platform
