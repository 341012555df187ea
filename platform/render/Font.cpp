/*
 * Loads one face through FreeType, packs its rendered glyphs into a shared 8-bit atlas and answers
 * glyph and width queries from it. Load fills the fallback and the Latin-1 table; GetGlyph adds
 * other code points later through the same Rasterise, which never moves a glyph already placed, so
 * uvs handed out earlier stay true. A successful Rasterise raises atlasVersion, by which a holder
 * of a texture copy can tell that it is stale. MeasureWidth looks glyphs up the same way, so
 * measuring text can grow the atlas too.
 */
#include "platform/render/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace platform {

// Owns both FreeType handles. The face belongs to the library, so it is released first.
struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {
constexpr int PADDING = 2; // keeps linear filtering from bleeding into the neighbours
}

std::unique_ptr<Font> Font::Load(const std::string& path, int pixelSize, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Font> {
        if (error) *error = "Could not open font '" + path + "': " + why;
        return nullptr;
    };
    // From here on a failing return destroys the half-built font, and ~Face releases whichever
    // handles were opened.
    std::unique_ptr<Font> font(new Font());
    font->face = std::make_unique<Face>();
    if (FT_Init_FreeType(&font->face->library) != 0) return fail("FreeType did not start");
    if (FT_New_Face(font->face->library, path.c_str(), 0, &font->face->face) != 0)
        return fail("the file is missing or is not a font");
    font->pixelSize = std::clamp(pixelSize, 8, 128);
    if (FT_Set_Pixel_Sizes(font->face->face, 0, static_cast<FT_UInt>(font->pixelSize)) != 0)
        return fail("the face has no scalable outlines");
    const FT_Size_Metrics& metrics = font->face->face->size->metrics;
    // FreeType gives these in 1/64 pixel, so 2880 becomes 45. Its descender is negative below the
    // baseline, hence the minus.
    font->ascender = static_cast<float>(metrics.ascender) / 64.0f;
    font->descender = -static_cast<float>(metrics.descender) / 64.0f;
    font->lineHeight = static_cast<float>(metrics.height) / 64.0f;
    font->atlasSize = font->pixelSize <= 64 ? 1024 : 2048;
    font->atlas.assign(static_cast<size_t>(font->atlasSize) * font->atlasSize, 0);
    // The fallback comes first because GetGlyph hands it out for any code point that cannot be
    // drawn.
    if (!font->Rasterise('?', font->fallback)) return fail("the face has no '?' glyph");
    for (char32_t c = 32; c < 256; ++c)
        font->latinReady[c] = font->Rasterise(c, font->latin[c]);
    for (char32_t c = 0; c < 32; ++c) { // control characters take no room
        font->latin[c] = Glyph();
        font->latinReady[c] = true;
    }
    return font;
}

Font::~Font() = default;

// Renders one glyph and copies it to the pen position, starting a new shelf below the tallest
// glyph of the current one when the row has no room. On false, `out` is untouched.
bool Font::Rasterise(char32_t codepoint, Glyph& out) {
    FT_Face f = face->face;
    FT_UInt index = FT_Get_Char_Index(f, codepoint);
    if (index == 0 && codepoint != ' ') return false;
    if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT) != 0 ||
        FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = f->glyph->bitmap;
    int w = static_cast<int>(bitmap.width), h = static_cast<int>(bitmap.rows);
    if (penX + w + PADDING > atlasSize) {
        penX = 1;
        penY += shelfHeight + PADDING;
        shelfHeight = 0;
    }
    if (penY + h + PADDING > atlasSize) return false; // full
    // The atlas is stored bottom row first; FreeType hands rows top first.
    for (int y = 0; y < h; ++y) {
        // Rows lie `pitch` bytes apart in FreeType's bitmap, which can be more than the w bytes
        // copied.
        const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        // In a 1024 atlas with penY 1, a 35-row glyph fills rows 1022 down to 988, which gives v1
        // = 1023/1024 and v0 = 988/1024.
        int atlasRow = atlasSize - 1 - (penY + y);
        std::copy(src, src + w, atlas.begin() + static_cast<ptrdiff_t>(atlasRow) * atlasSize + penX);
    }
    float size = static_cast<float>(atlasSize);
    out.width = static_cast<float>(w);
    out.height = static_cast<float>(h);
    out.left = static_cast<float>(f->glyph->bitmap_left);
    out.top = static_cast<float>(f->glyph->bitmap_top);
    out.advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
    out.u0 = static_cast<float>(penX) / size;
    out.u1 = static_cast<float>(penX + w) / size;
    out.v1 = static_cast<float>(atlasSize - penY) / size;
    out.v0 = static_cast<float>(atlasSize - penY - h) / size;
    penX += w + PADDING;
    shelfHeight = std::max(shelfHeight, h);
    ++atlasVersion;
    return true;
}

// A reference into `extra` holds only until the next new code point is inserted, as that can move
// the vector's entries; copy the glyph to keep it longer.
const Font::Glyph& Font::GetGlyph(char32_t codepoint) {
    if (codepoint < 256) return latinReady[codepoint] ? latin[codepoint] : fallback;
    auto it = std::lower_bound(extra.begin(), extra.end(), codepoint,
                               [](const auto& entry, char32_t c) { return entry.first < c; });
    if (it != extra.end() && it->first == codepoint) return it->second;
    Glyph glyph;
    if (!Rasterise(codepoint, glyph)) glyph = fallback;
    // Remembered even when missing, so a bad character costs one attempt.
    return extra.insert(it, {codepoint, glyph})->second;
}

float Font::MeasureWidth(std::string_view utf8) {
    float widest = 0, line = 0;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = NextCodepoint(utf8, i);
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            continue;
        }
        line += GetGlyph(c).advance;
    }
    return std::max(widest, line);
}

// The caller must keep index below text.size(). The lead byte's high bits give the sequence
// length, and 0 marks a byte that cannot start one.
char32_t Font::NextCodepoint(std::string_view text, size_t& index) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(index);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    if (length == 0 || index + length > text.size()) {
        ++index;
        return 0xFFFD;
    }
    // Drops the length bits of the lead: for C3 A9, C3 & 1F is 3, and 3 << 6 | 29 gives E9.
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char next = byte(index + k);
        if ((next & 0xC0) != 0x80) {
            // Steps over the lead alone, so the byte that broke the sequence is read afresh as a
            // possible lead.
            ++index;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    index += length;
    return c;
}

} // namespace platform
