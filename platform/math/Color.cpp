/*
 * Converts colours between float components and bytes or html text. ToBytes does the clamping and
 * rounding for both formatters, which then write hex digits. TryParseHtml goes the other way,
 * looking up a name or decoding digits after '#', and assigns its result only once the text has
 * proved valid.
 */
#include "platform/math/Color.h"

#include <array>
#include <cctype>

namespace platform {
namespace {

// Packed as 0xRRGGBB with no alpha, so a named colour is opaque.
struct NamedColor {
    std::string_view name;
    std::uint32_t rgb;
};

// Names follow their own values, not the Color constants: "green" is 0x008000, while
// Color::Green() equals "lime". Aliases such as "grey" and "gray" need an entry each.
constexpr std::array<NamedColor, 23> NAMED_COLORS{{
    {"red", 0xFF0000},       {"cyan", 0x00FFFF},   {"blue", 0x0000FF},    {"darkblue", 0x0000A0},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00},  {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF},   {"white", 0xFFFFFF},  {"silver", 0xC0C0C0},  {"grey", 0x808080},
    {"gray", 0x808080},      {"black", 0x000000},  {"orange", 0xFFA500},  {"brown", 0xA52A2A},
    {"maroon", 0x800000},    {"green", 0x008000},  {"olive", 0x808000},   {"navy", 0x000080},
    {"teal", 0x008080},      {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
}};

// Returns -1 for anything but a hex digit, which the parser takes as failure.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: tolower is undefined for negative char values other than EOF.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Clamping first keeps the cast in range. Adding 0.5 makes truncation round: 0.5 becomes 128, and
// 1 becomes 255.5, cut to 255.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f);
}

// High digit first and always two digits, so 5 gives "05".
void AppendHex(std::string& out, std::uint8_t v) {
    constexpr char DIGITS[] = "0123456789ABCDEF";
    out += DIGITS[v >> 4];
    out += DIGITS[v & 0xF];
}

} // namespace

ColorBytes Color::ToBytes() const {
    return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)};
}

bool Color::TryParseHtml(std::string_view text, Color& out) {
    if (text.empty()) return false;
    // Without '#' only names are tried, so "FF0000" fails.
    if (text[0] != '#') {
        for (const NamedColor& named : NAMED_COLORS) {
            if (EqualsIgnoreCase(text, named.name)) {
                // Each cast keeps the low eight bits: for orange, 0xFFA500 >> 8 is 0xFFA5, which
                // leaves 0xA5.
                out = FromBytes(static_cast<std::uint8_t>(named.rgb >> 16),
                                static_cast<std::uint8_t>(named.rgb >> 8),
                                static_cast<std::uint8_t>(named.rgb));
                return true;
            }
        }
        return false;
    }
    std::string_view digits = text.substr(1);
    std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    std::array<int, 8> values{};
    for (std::size_t i = 0; i < n; ++i) {
        values[i] = HexValue(digits[i]);
        if (values[i] < 0) return false;
    }
    // Alpha stays 255 when the text has only three channels.
    std::array<std::uint8_t, 4> bytes{0, 0, 0, 255};
    bool shortForm = n <= 4;
    std::size_t channels = shortForm ? n : n / 2;
    // "#F80" gives 15 * 17 = 255, 8 * 17 = 136 and 0; "#FF8000" gives 255, 8 * 16 + 0 = 128 and 0.
    for (std::size_t c = 0; c < channels; ++c) {
        // Short form repeats each digit: "F" means 0xFF.
        int value = shortForm ? values[c] * 17 : values[c * 2] * 16 + values[c * 2 + 1];
        bytes[c] = static_cast<std::uint8_t>(value);
    }
    out = FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    return true;
}

// Put '#' in front before passing the result to TryParseHtml.
std::string Color::ToHtmlRGBA(Color c) {
    ColorBytes b = c.ToBytes();
    std::string out;
    out.reserve(8);
    AppendHex(out, b.r);
    AppendHex(out, b.g);
    AppendHex(out, b.b);
    AppendHex(out, b.a);
    return out;
}

// Alpha is dropped, so Clear() and Black() both give "000000".
std::string Color::ToHtmlRGB(Color c) {
    ColorBytes b = c.ToBytes();
    std::string out;
    out.reserve(6);
    AppendHex(out, b.r);
    AppendHex(out, b.g);
    AppendHex(out, b.b);
    return out;
}

} // namespace platform
