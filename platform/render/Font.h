#pragma once
// Font: a TrueType face rasterised by FreeType into one single-channel glyph atlas at a fixed pixel
// size; text of any size scales those glyphs. Latin-1 is rasterised when the font opens, anything else
// the first time it is asked for (a glyph the face lacks, or one that no longer fits, draws as '?').
// Metrics are atlas pixels; the atlas rows start at the bottom, like Texture.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Font {
public:
    static constexpr const char* REGULAR_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* BOLD_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    static constexpr int DRAW_PIXEL_SIZE = 48; // the atlas size texts are drawn and measured at

    struct Glyph {
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0; // atlas uv of the bitmap (v0 bottom)
        float width = 0, height = 0;          // bitmap size
        float left = 0, top = 0;              // bitmap's left edge and top edge from the pen on the baseline
        float advance = 0;
    };

    // None, with the reason in *error, when the file is missing or not a font.
    static std::unique_ptr<Font> Load(const std::string& path, int pixelSize = 48,
                                      std::string* error = nullptr);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const Glyph& GetGlyph(char32_t codepoint);
    int PixelSize() const { return pixelSize; }
    float Ascender() const { return ascender; }   // above the baseline
    float Descender() const { return descender; } // below the baseline, positive
    float LineHeight() const { return lineHeight; }
    float MeasureWidth(std::string_view utf8); // the widest line, in atlas pixels

    int AtlasSize() const { return atlasSize; }
    const std::vector<uint8_t>& AtlasPixels() const { return atlas; }
    uint64_t AtlasVersion() const { return atlasVersion; }

    // Decodes one UTF-8 code point at text[index] and moves index past it; bad bytes read as U+FFFD.
    static char32_t NextCodepoint(std::string_view text, size_t& index);

private:
    struct Face;
    Font() = default;
    bool Rasterise(char32_t codepoint, Glyph& out);

    std::unique_ptr<Face> face;
    int pixelSize = 48;
    float ascender = 0, descender = 0, lineHeight = 0;
    int atlasSize = 1024;
    std::vector<uint8_t> atlas;
    uint64_t atlasVersion = 1;
    int penX = 1, penY = 1, shelfHeight = 0; // shelf packing, from the atlas' top-left
    Glyph latin[256];
    bool latinReady[256] = {};
    std::vector<std::pair<char32_t, Glyph>> extra; // sorted by code point
    Glyph fallback;
};

} // namespace platform
