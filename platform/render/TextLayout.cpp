/*
 * Turns runs of text into positioned glyph quads in three steps. AddRun appends characters with
 * their glyphs, Layout splits them into lines and replaces each glyph's offsets with absolute
 * positions, and Emit writes the quads. Layout overwrites the offsets it reads, so the text must
 * be cleared and added again before it is laid out anew. Fonts are held by pointer and must
 * outlive the Emit call.
 */
#include "platform/render/TextLayout.h"

namespace platform {

void TextLayout::Clear() {
    chars.clear();
}

void TextLayout::AddRun(std::string_view utf8, Font& font, float scale, Color color, bool italic) {
    // NextCodepoint moves i past the bytes it decodes, so the loop has no step of its own.
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = Font::NextCodepoint(utf8, i);
        chars.push_back({cp, &font, scale, color, italic, font.GetGlyph(cp), 0});
    }
}

void TextLayout::Layout(const Font& metrics, float maxWidth, float lineHeight, Align horizontal,
                        Align vertical, float boxX, float boxY, float boxWidth, float boxHeight) {
    lines.clear();
    uint32_t lineStart = 0, lastSpace = UINT32_MAX;
    float pen = 0;
    // Closes the line [lineStart, end) and starts the next one at next; characters between the two
    // belong to no line.
    auto endLine = [&](uint32_t end, uint32_t next) {
        float width = 0;
        for (uint32_t i = lineStart; i < end; ++i) {
            chars[i].x = width;
            width += chars[i].glyph.advance * chars[i].scale;
        }
        // Trailing spaces do not push centred or right-aligned lines off their place.
        for (uint32_t i = end; i > lineStart && chars[i - 1].codepoint == ' '; --i)
            width -= chars[i - 1].glyph.advance * chars[i - 1].scale;
        lines.push_back({lineStart, end, width});
        lineStart = next;
        lastSpace = UINT32_MAX;
    };
    for (uint32_t i = 0; i < chars.size(); ++i) {
        const Char& c = chars[i];
        if (c.codepoint == '\n') {
            endLine(i, i + 1);
            pen = 0;
            continue;
        }
        float advance = c.glyph.advance * c.scale;
        // Spaces never cause a wrap, the small tolerance absorbs rounding, and a line keeps at
        // least one character however narrow the box is. With a width of 10 and advances of 3, "ab
        // cd" reaches 9 after the space, so c would end at 12 and the line breaks at the space.
        if (maxWidth > 0 && c.codepoint != ' ' && pen + advance > maxWidth + 1e-3f && i > lineStart) {
            if (lastSpace != UINT32_MAX) { // break at the last space; the word moves down
                uint32_t resume = lastSpace + 1;
                endLine(lastSpace, resume);
                pen = 0;
                // The part of the word already passed now opens the new line, so its width is
                // measured again.
                for (uint32_t k = resume; k < i; ++k)
                    pen += chars[k].glyph.advance * chars[k].scale;
            } else { // one word wider than the box: break inside it
                endLine(i, i);
                pen = 0;
            }
        }
        if (c.codepoint == ' ') lastSpace = i;
        pen += advance;
    }
    // The last line is closed even when it is empty, so a closing newline adds a line to the
    // height.
    endLine(static_cast<uint32_t>(chars.size()), static_cast<uint32_t>(chars.size()));

    float ascent = lineHeight * metrics.Ascender() / metrics.LineHeight();
    float total = lineHeight * static_cast<float>(lines.size());
    // The top edge of the block of lines: for a box from 0 to 10 and a total of 4, Middle gives 7
    // and the text fills 3 to 7.
    float top = vertical == Align::Start    ? boxY + boxHeight
                : vertical == Align::Middle ? boxY + (boxHeight + total) * 0.5f
                                            : boxY + total;
    const float along = horizontal == Align::Start ? 0.0f : horizontal == Align::Middle ? 0.5f : 1.0f;
    for (size_t l = 0; l < lines.size(); ++l) {
        const Line& line = lines[l];
        float x = boxX + (boxWidth - line.width) * along;
        float baseline = top - ascent - lineHeight * static_cast<float>(l);
        for (uint32_t i = line.first; i < line.end; ++i) {
            Char& c = chars[i];
            c.x += x;
            // Reads c.x as the pen position, so this must run before c.x is reused for the
            // baseline below.
            c.glyph.left = c.x + c.glyph.left * c.scale; // now absolute
            c.glyph.top = baseline + c.glyph.top * c.scale;
            c.x = baseline; // the baseline, for italics
        }
    }
    // Characters past the last line end (a newline) or swallowed by a break draw nothing.
    for (Char& c : chars)
        if (c.codepoint == '\n') c.glyph.width = 0;
    for (size_t l = 0; l + 1 < lines.size(); ++l)
        for (uint32_t i = lines[l].end; i < lines[l + 1].first; ++i)
            chars[i].glyph.width = 0;
}

void TextLayout::Emit(std::vector<QuadVertex>& vertices, std::vector<QuadBatch>& batches,
                      const Matrix4x4* toWorld) const {
    for (const Char& c : chars) {
        const Font::Glyph& g = c.glyph;
        if (g.width <= 0 || g.height <= 0) continue;
        float x0 = g.left, x1 = g.left + g.width * c.scale, y1 = g.top, y0 = g.top - g.height * c.scale;
        // Slants about the baseline: a corner 10 above it moves right by 2, one 5 below it moves
        // left by 1.
        float shear0 = c.italic ? (y0 - c.x) * 0.2f : 0, shear1 = c.italic ? (y1 - c.x) * 0.2f : 0;
        Vector3 ll{x0 + shear0, y0, 0}, ul{x0 + shear1, y1, 0}, ur{x1 + shear1, y1, 0},
            lr{x1 + shear0, y0, 0};
        if (toWorld) {
            ll = toWorld->MultiplyPoint3x4(ll);
            ul = toWorld->MultiplyPoint3x4(ul);
            ur = toWorld->MultiplyPoint3x4(ur);
            lr = toWorld->MultiplyPoint3x4(lr);
        }
        size_t first = vertices.size();
        AppendQuad(vertices, ll, ul, ur, lr, {g.u0, g.v0}, {g.u1, g.v1}, c.color);
        AppendQuadBatch(batches, QuadBatch::Source::Font, nullptr, c.font, first, vertices.size());
    }
}

} // namespace platform
