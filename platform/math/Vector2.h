/*
 * Provides two-float vector arithmetic as small value operations that return new vectors, with the
 * compound operators assigning the result back. Helpers that divide by a length first deal with
 * the zero case. Squared lengths are compared where possible, so a square root is taken only when
 * scaling is needed. SmoothDamp is the one operation that needs state between calls, which the
 * caller holds in velocity.
 */
#pragma once
// 2D vector for screen positions, UI rects and ground-plane (x/z) maths.
#include "platform/math/Mathf.h"

namespace platform {

namespace detail {
// Logs an out-of-range component index; the accessor then answers with its last component.
void ReportBadComponentIndex(const char* type, int index);
} // namespace detail

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x, float y) : x(x), y(y) {}

    static constexpr Vector2 Zero() { return {0, 0}; }
    static constexpr Vector2 One() { return {1, 1}; }
    static constexpr Vector2 Up() { return {0, 1}; }
    static constexpr Vector2 Down() { return {0, -1}; }
    static constexpr Vector2 Right() { return {1, 0}; }
    static constexpr Vector2 Left() { return {-1, 0}; }

    // Returns a reference, so a bad index used for writing is reported and then changes y.
    float& operator[](int i) {
        if (i == 0) return x;
        if (i != 1) detail::ReportBadComponentIndex("Vector2", i);
        return y;
    }
    // Reuses the checked accessor above; the cast is harmless because the component is only read
    // and returned by value.
    float operator[](int i) const { return const_cast<Vector2&>(*this)[i]; }

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // A zero s yields infinities or NaN, so callers rule it out first, as Normalized does.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    constexpr Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    constexpr Vector2& operator*=(float s) { return *this = *this * s; }
    constexpr Vector2& operator/=(float s) { return *this = *this / s; }
    // Exact comparison; use Distance or Approximately for tolerance.
    constexpr bool operator==(const Vector2&) const = default;

    constexpr float SqrMagnitude() const { return x * x + y * y; }
    float Magnitude() const { return std::sqrt(SqrMagnitude()); }
    // Zero for a (near) zero vector rather than NaN.
    Vector2 Normalized() const {
        // Lengths up to 1e-5 give exactly Zero(), which lets callers detect a missing direction
        // with ==.
        float m = Magnitude();
        return m > 1e-5f ? *this / m : Zero();
    }
    void Normalize() { *this = Normalized(); }

    static constexpr Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static constexpr float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static constexpr Vector2 Lerp(Vector2 a, Vector2 b, float t) {
        return LerpUnclamped(a, b, Mathf::Clamp01(t));
    }
    // A t outside [0, 1] extrapolates: from 2 to 10, t = 0.25 gives 4 and t = 1.5 gives 14.
    static constexpr Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
    }
    // Works per component, so the result may equal neither input: (1, 5) and (3, 2) give (1, 2).
    static constexpr Vector2 Min(Vector2 a, Vector2 b) {
        return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y)};
    }
    static constexpr Vector2 Max(Vector2 a, Vector2 b) {
        return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y)};
    }
    // Rotated a quarter turn counter-clockwise.
    static constexpr Vector2 Perpendicular(Vector2 v) { return {-v.y, v.x}; }
    // The normal must be unit length, or the result is scaled wrongly. (1, -1) against Up has dot
    // -1 and becomes (1, 1).
    static constexpr Vector2 Reflect(Vector2 direction, Vector2 normal) {
        return direction - normal * (2.0f * Dot(normal, direction));
    }
    static Vector2 ClampMagnitude(Vector2 v, float maxLength) {
        float sqr = v.SqrMagnitude();
        // sqr is above a square here, so it cannot be zero in the division. (3, 4) limited to 2.5
        // is halved to (1.5, 2).
        if (sqr > maxLength * maxLength) return v * (maxLength / std::sqrt(sqr));
        return v;
    }
    static Vector2 MoveTowards(Vector2 current, Vector2 target, float maxDistanceDelta) {
        Vector2 to = target - current;
        float sqr = to.SqrMagnitude();
        // The zero test prevents a division by zero below. A negative delta skips the arrival test
        // and moves away from target; from the origin to (3, 4), a delta of 2 gives (1.2, 1.6).
        if (sqr == 0.0f || (maxDistanceDelta >= 0.0f && sqr <= maxDistanceDelta * maxDistanceDelta))
            return target;
        return current + to * (maxDistanceDelta / std::sqrt(sqr));
    }
    // Unsigned angle in degrees, [0, 180]; 0 when either vector is zero.
    static float Angle(Vector2 from, Vector2 to) {
        // One square root of the product yields both lengths multiplied together.
        float denom = std::sqrt(from.SqrMagnitude() * to.SqrMagnitude());
        if (denom < 1e-15f) return 0.0f;
        return Mathf::Acos(Dot(from, to) / denom) * Mathf::Rad2Deg;
    }
    // Positive when to is counter-clockwise from from.
    static float SignedAngle(Vector2 from, Vector2 to) {
        // The sign comes from the z part of the 3D cross product: Right to Up gives 1, so +90.
        return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
    }
    // velocity is both input and output: keep one variable per moving value and pass it back each
    // step. A larger smoothTime gives a slower approach.
    static Vector2 SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime,
                              float maxSpeed, float deltaTime);
};

constexpr Vector2 operator*(float s, Vector2 v) {
    return v * s;
}

} // namespace platform
