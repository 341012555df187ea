#pragma once
// TextLayout: lays runs of glyphs out in lines inside a box (wrapping at a width when one is given) and
// turns them into quads on the font atlas, for texts in the world and on screen alike. y grows upwards.
// The scratch is kept between texts, so a steady frame allocates nothing.
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/render/Font.h"
#include "platform/render/RenderFrame.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

// The faces texts are drawn with; bold falls back to regular when its file could not be read.
struct TextFaces {
    Font* regular = nullptr;
    Font* bold = nullptr;
    Font* Face(bool wantBold) const { return wantBold && bold ? bold : regular; }
};

class TextLayout {
public:
    enum class Align { Start, Middle, End }; // left/top, centre, right/bottom

    void Clear();
    // `scale` is layout units per atlas pixel.
    void AddRun(std::string_view utf8, Font& font, float scale, Color color, bool italic);
    bool Empty() const { return chars.empty(); }

    // Places what was added in lines of `lineHeight` inside the box; `metrics` places the baselines.
    void Layout(const Font& metrics, float maxWidth, float lineHeight, Align horizontal, Align vertical,
                float boxX, float boxY, float boxWidth, float boxHeight);
    // One quad per visible glyph, moved by `toWorld` when given.
    void Emit(std::vector<QuadVertex>& vertices, std::vector<QuadBatch>& batches,
              const Matrix4x4* toWorld) const;

private:
    struct Char {
        char32_t codepoint;
        Font* font;
        float scale;
        Color color;
        bool italic;
        Font::Glyph glyph;
        float x; // pen position on its line, then the baseline once laid out
    };
    struct Line {
        uint32_t first, end;
        float width;
    };

    std::vector<Char> chars;
    std::vector<Line> lines;
};

} // namespace platform
