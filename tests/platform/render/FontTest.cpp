/*
 * Checks the two halves of font handling: decoding UTF-8 text into code points, and turning code
 * points into measured glyphs in an atlas. Decoding needs no font file, while the atlas test loads
 * the regular font and compares its metrics, uv rectangles and pixels with each other. Bad input
 * must still give a usable result: a replacement character, the glyph of '?' or an error text.
 */
#include "platform/render/Font.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

TEST(FontDecoding, Utf8CodePointsAndDamagedBytes) {
    struct Case {
        std::string text;
        std::u32string expected;
    };
    // Some literals are split because a hex escape takes in every hex digit after it: "\xFFb"
    // would be read as one escape. A damaged sequence costs one byte, so the lone \xC3 leaves the
    // b intact and the cut-off \xE2\x82 gives two U+FFFD.
    const Case cases[] = {
        {"Ab", U"Ab"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"}, // été
        {"\xE2\x82\xAC"
         "5",
         U"\u20AC5"},                        // €5
        {"\xF0\x9F\x8C\xB4", U"\U0001F334"}, // four bytes
        {"a\xFF"
         "b",
         U"a\uFFFDb"}, // not a lead byte
        {"\xC3"
         "b",
         U"\uFFFDb"},                  // lead byte without its continuation
        {"\xE2\x82", U"\uFFFD\uFFFD"}, // cut off at the end
    };
    // The loop has no increment: NextCodepoint moves i on, and must do so on damaged bytes as well
    // or this would never end.
    for (const Case& c : cases) {
        std::u32string decoded;
        for (size_t i = 0; i < c.text.size();)
            decoded.push_back(Font::NextCodepoint(c.text, i));
        EXPECT_EQ(decoded, c.expected) << c.text;
    }
}

TEST(FontAtlas, GlyphsMeasureAndMissingOnesFallBack) {
    std::string error;
    auto font = Font::Load(Font::REGULAR_PATH, 32, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_GT(font->Ascender(), 0);
    EXPECT_GT(font->LineHeight(), font->Ascender());
    const Font::Glyph a = font->GetGlyph('A');
    EXPECT_GT(a.width, 0);
    EXPECT_GT(a.advance, 0);
    EXPECT_LT(a.u0, a.u1);
    EXPECT_LT(a.v0, a.v1);
    // The width is that of the widest line, here "AA", not the sum of both lines.
    EXPECT_FLOAT_EQ(font->MeasureWidth("AA\nA"), 2 * a.advance);
    // The atlas holds the glyph's coverage where its uv says.
    int size = font->AtlasSize();
    int covered = 0;
    // The uvs are fractions of the square atlas, turned back into pixels. More than a tenth of the
    // glyph's box must be over half covered.
    for (int y = static_cast<int>(a.v0 * size); y < static_cast<int>(a.v1 * size); ++y)
        for (int x = static_cast<int>(a.u0 * size); x < static_cast<int>(a.u1 * size); ++x)
            covered += font->AtlasPixels()[static_cast<size_t>(y) * size + x] > 128;
    EXPECT_GT(covered, a.width * a.height * 0.1f);

    const Font::Glyph euro = font->GetGlyph(0x20AC); // outside Latin-1: rasterised on demand
    EXPECT_GT(euro.width, 0);
    // Read after the euro sign went in, so that only the lookups below could change it.
    uint64_t version = font->AtlasVersion();
    const Font::Glyph missing = font->GetGlyph(0x10FFFD); // a private-use point DejaVu lacks
    EXPECT_FLOAT_EQ(missing.advance, font->GetGlyph('?').advance);
    font->GetGlyph(0x10FFFD);
    EXPECT_EQ(font->AtlasVersion(), version); // asked twice, tried once
}

TEST(FontAtlas, AMissingFileIsReported) {
    std::string error;
    EXPECT_FALSE(Font::Load("/nowhere/NoSuch.ttf", 32, &error));
    EXPECT_NE(error.find("/nowhere/NoSuch.ttf"), std::string::npos);
}
