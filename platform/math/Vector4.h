/*
 * A four-float value type with componentwise arithmetic. The compound operators reuse the binary
 * ones, and Magnitude(), Distance() and Normalized() all rest on SqrMagnitude(). No operation
 * treats w specially: it counts in sums, dot products and lengths just like x, y and z.
 */
#pragma once
// Homogeneous coordinates and matrix columns.
#include "platform/math/Vector3.h"

namespace platform {

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x, float y, float z, float w = 0) : x(x), y(y), z(z), w(w) {}
    // w = 0: a direction; pass 1 explicitly for a point.
    constexpr Vector4(Vector3 v, float w = 0) : x(v.x), y(v.y), z(v.z), w(w) {}

    static constexpr Vector4 Zero() { return {0, 0, 0, 0}; }
    static constexpr Vector4 One() { return {1, 1, 1, 1}; }

    constexpr Vector3 XYZ() const { return {x, y, z}; }

    // Index 3 and a bad index both end at w. A bad one is reported first, so the reference still
    // names a real component if the report returns.
    float& operator[](int i) {
        if (i == 0) return x;
        if (i == 1) return y;
        if (i == 2) return z;
        if (i != 3) detail::ReportBadComponentIndex("Vector4", i);
        return w;
    }
    // Shares the checked lookup above; returning by value keeps callers from writing into a const
    // vector.
    float operator[](int i) const { return const_cast<Vector4&>(*this)[i]; }

    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
    constexpr Vector4& operator+=(Vector4 o) { return *this = *this + o; }
    constexpr Vector4& operator-=(Vector4 o) { return *this = *this - o; }
    constexpr Vector4& operator*=(float s) { return *this = *this * s; }
    constexpr Vector4& operator/=(float s) { return *this = *this / s; }
    constexpr bool operator==(const Vector4&) const = default;

    constexpr float SqrMagnitude() const { return x * x + y * y + z * z + w * w; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // (3, 0, 4, 0) has length 5 and gives (0.6, 0, 0.8, 0). A length of 1e-5 or less, or NaN,
    // gives zero instead of a division by almost nothing.
    Vector4 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? *this / m : Zero();
    }
    void Normalize() { *this = Normalized(); }

    static constexpr float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static constexpr Vector4 Scale(Vector4 a, Vector4 b) {
        return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w};
    }
    static float Distance(Vector4 a, Vector4 b) { return (a - b).Magnitude(); }
    static constexpr Vector4 Lerp(Vector4 a, Vector4 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // t outside 0..1 extrapolates: from 2 to 4 with t = 1.5 gives 5, where Lerp stops at 4.
    static constexpr Vector4 LerpUnclamped(Vector4 a, Vector4 b, float t) { return a + (b - a) * t; }
};

constexpr Vector4 operator*(float s, Vector4 v) {
    return v * s;
}

} // namespace platform
