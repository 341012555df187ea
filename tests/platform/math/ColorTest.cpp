/*
 * Tests colour parsing, formatting and arithmetic. Tables of good and bad text go through
 * TryParseHtml, which reports success and writes its result to an argument. Output is checked as
 * hex text and as rounded bytes, and one test sends colours through both directions.
 */
#include "tests/support/MathExpect.h"

#include <string>
#include <vector>

namespace platform {
namespace {

using testing_support::Near;

// In the short forms each digit is doubled, so the 8 in #0F08 means 0x88. Names ignore case and
// follow the HTML values: green is 008000, while Color::Green() is 00FF00.
TEST(ColorTest, ParsesHtmlForms) {
    struct Case {
        std::string text;
        Color expected;
    };
    const std::vector<Case> cases = {
        {"#F00", Color::Red()},
        {"#f00", Color::Red()},
        {"#0F08", {0, 1, 0, 0x88 / 255.0f}},
        {"#00FF00", Color::Green()},
        {"#0000ff80", {0, 0, 1, 0x80 / 255.0f}},
        {"#1A2b3C", Color::FromBytes(0x1A, 0x2B, 0x3C)},
        {"#FFFFFF00", {1, 1, 1, 0}},
        {"red", Color::Red()},
        {"Orange", Color::FromBytes(0xFF, 0xA5, 0x00)},
        {"DARKBLUE", Color::FromBytes(0x00, 0x00, 0xA0)},
        {"lightblue", Color::FromBytes(0xAD, 0xD8, 0xE6)},
        {"grey", Color::FromBytes(0x80, 0x80, 0x80)},
        {"teal", Color::FromBytes(0x00, 0x80, 0x80)},
        {"aqua", Color::Cyan()},
        {"fuchsia", Color::Magenta()},
        {"green", Color::FromBytes(0x00, 0x80, 0x00)},
        {"yellow", Color::FromBytes(0xFF, 0xFF, 0x00)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Color out = Color::Clear();
        ASSERT_TRUE(Color::TryParseHtml(c.text, out));
        EXPECT_TRUE(Near(out, c.expected, 1e-6f));
    }
}

// The table covers wrong digit counts, characters that are not hex, a missing or doubled hash,
// stray spaces and unknown names. "#-FF" has a valid length but a sign, which a lenient number
// parser would accept.
TEST(ColorTest, RejectsMalformedHtmlAndKeepsTheOldValue) {
    const std::vector<std::string> bad = {
        "",       "#",    "#12",   "#12345", "#1234567", "#123456789", "#GGG", "#12345G",
        "FF0000", "red ", " #FFF", "#FFF ",  "#-FF",     "notacolour", "re d", "##FFF",
    };
    const Color sentinel{0.1f, 0.2f, 0.3f, 0.4f};
    for (const std::string& text : bad) {
        SCOPED_TRACE("'" + text + "'");
        Color out = sentinel;
        EXPECT_FALSE(Color::TryParseHtml(text, out));
        // A failed parse must not write anything, not even the channels it had already read.
        EXPECT_EQ(out, sentinel);
    }
}

TEST(ColorTest, HtmlOutputAndByteRounding) {
    EXPECT_EQ(Color::ToHtmlRGBA(Color::Red()), "FF0000FF");
    EXPECT_EQ(Color::ToHtmlRGBA(Color::Clear()), "00000000");
    EXPECT_EQ(Color::ToHtmlRGB(Color::FromBytes(0x1A, 0x2B, 0x3C)), "1A2B3C");
    // Rounded to nearest and clamped, not truncated or wrapped.
    EXPECT_EQ(Color(0.5f, 0.498f, 1.5f, -0.2f).ToBytes(), (ColorBytes{128, 127, 255, 0}));
    // 0.999 * 255 is 254.7 and rounds to FF; 0.002 * 255 is 0.51 and rounds to 01.
    EXPECT_EQ(Color::ToHtmlRGBA({0.999f, 0.002f, 0, 1}), "FF0100FF");
    for (Color c : {Color::Yellow(), Color{0.2f, 0.4f, 0.6f, 0.8f}, Color::Gray()}) {
        SCOPED_TRACE(c);
        Color back;
        ASSERT_TRUE(Color::TryParseHtml("#" + Color::ToHtmlRGBA(c), back));
        // Compared as bytes because the text holds only 8 bits per channel: 0.5 is written as 128
        // and would come back as about 0.502.
        EXPECT_EQ(back.ToBytes(), c.ToBytes());
    }
}

TEST(ColorTest, Arithmetic) {
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color(0.5f, 0.5f, 0.5f, 1));
    // The factor is clamped to 1, so the result does not overshoot white.
    EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 3), Color::White());
    EXPECT_EQ(Color::Red() * Color(0.5f, 1, 1, 0.5f), Color(0.5f, 0, 0, 0.5f));
    EXPECT_EQ(Color::Red() * 0.5f, Color(0.5f, 0, 0, 0.5f));
    // Sums are not clamped, and alpha takes part: 1 + 1 gives 2.
    EXPECT_EQ(Color::Red() + Color::Blue(), Color(1, 0, 1, 2));
    EXPECT_EQ(Color::White() - Color::Red(), Color(0, 1, 1, 0));
    EXPECT_EQ(Color::Red().WithAlpha(0.25f), Color(1, 0, 0, 0.25f));
    // 51 / 255 is 0.2, and alpha is opaque when left out.
    EXPECT_EQ(Color::FromBytes(255, 0, 51), Color(1, 0, 0.2f, 1));
}

} // namespace
} // namespace platform
