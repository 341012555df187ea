#pragma once
// Linear RGBA colour, components nominally in [0, 1].
#include "platform/math/Mathf.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Colour as four bytes, for textures and html strings.
struct ColorBytes {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const ColorBytes&) const = default;
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(float r, float g, float b, float a = 1) : r(r), g(g), b(b), a(a) {}

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    // A warm yellow, easier on the eye than pure (1, 1, 0).
    static constexpr Color Yellow() { return {1, 235.0f / 255.0f, 4.0f / 255.0f, 1}; }
    static constexpr Color Cyan() { return {0, 1, 1, 1}; }
    static constexpr Color Magenta() { return {1, 0, 1, 1}; }
    static constexpr Color Gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    // Component-wise: tinting.
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator/(float s) const { return {r / s, g / s, b / s, a / s}; }
    constexpr bool operator==(const Color&) const = default;

    // The same colour with another alpha.
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }

    static constexpr Color Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }
    static constexpr Color LerpUnclamped(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }

    static constexpr Color FromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color FromBytes(ColorBytes c) { return FromBytes(c.r, c.g, c.b, c.a); }
    // Clamped to [0, 1], then rounded to the nearest byte.
    ColorBytes ToBytes() const;

    // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (any case) or a colour name such as "orange".
    // On failure returns false and leaves out untouched.
    static bool TryParseHtml(std::string_view text, Color& out);
    // Eight upper-case hex digits, no '#': "FF0000FF" for red.
    static std::string ToHtmlRGBA(Color c);
    // Six upper-case hex digits, no '#'.
    static std::string ToHtmlRGB(Color c);
};

constexpr Color operator*(float s, Color c) {
    return c * s;
}

} // namespace platform
