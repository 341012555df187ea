/*
 * Creates, blends and reads back rotations held as quaternions. Most results come from half-angle
 * formulas written out here; glm does only the spherical blend and the conversion from a basis.
 * The methods lean on each other: LookRotation falls back to FromToRotation, which falls back to
 * AngleAxis, and RotateTowards measures with Angle before it blends. Degenerate input, such as a
 * zero axis or a zero quaternion, ends in the identity instead of NaN.
 */
#include "platform/math/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <numbers>

namespace platform {
namespace {

glm::quat ToGlm(Quaternion q) {
    // The constructor takes w first, unlike the x, y, z, w order used by Quaternion.
    return glm::quat(q.w, q.x, q.y, q.z);
}
Quaternion FromGlm(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
glm::vec3 ToGlm(Vector3 v) {
    return {v.x, v.y, v.z};
}

// Wraps degrees into [0, 360) without letting rounding produce 360 itself.
float WrapDegrees(double degrees) {
    // fmod keeps the sign of its input, so -90 needs the added turn to become 270. For -1e-9 the
    // sum is just under 360 in double but rounds to 360 as a float, hence the last check.
    double wrapped = std::fmod(degrees, 360.0);
    if (wrapped < 0.0) wrapped += 360.0;
    float result = static_cast<float>(wrapped);
    return result >= 360.0f ? 0.0f : result;
}

// The axes must be unit length, mutually perpendicular and satisfy Cross(right, up) == forward; a
// mirrored basis has no quaternion.
Quaternion FromBasis(Vector3 right, Vector3 up, Vector3 forward) {
    glm::mat3 basis(ToGlm(right), ToGlm(up), ToGlm(forward));
    return FromGlm(glm::normalize(glm::quat_cast(basis)));
}

} // namespace

Quaternion Quaternion::AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.Normalized();
    if (n == Vector3::Zero()) return Identity();
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

void Quaternion::ToAngleAxis(float& degrees, Vector3& axis) const {
    Quaternion q = Normalized();
    // q and -q are the same rotation, and taking the one with w >= 0 keeps the angle within [0,
    // 180]. With w = -0.5 the angle would be 240; flipped, it is 120 about the opposite axis.
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    // This is the sine of the half angle, the length of (x, y, z). Near zero there is no turn and
    // so no axis to recover, and Right stands in.
    float s = std::sqrt(Mathf::Max(0.0f, 1.0f - q.w * q.w));
    degrees = 2.0f * Mathf::Acos(q.w) * Mathf::Rad2Deg;
    axis = s > 1e-6f ? Vector3{q.x / s, q.y / s, q.z / s} : Vector3::Right();
}

Quaternion Quaternion::Euler(float xDegrees, float yDegrees, float zDegrees) {
    // EulerAngles undoes exactly this order of factors, so the two must change together.
    return AngleAxis(yDegrees, Vector3::Up()) * AngleAxis(xDegrees, Vector3::Right()) *
           AngleAxis(zDegrees, Vector3::Forward());
}

Vector3 Quaternion::EulerAngles() const {
    // Read back from the rotation matrix of Y * X * Z, in double so angles near the poles keep precision.
    Quaternion n = Normalized();
    double qx = n.x, qy = n.y, qz = n.z, qw = n.w;
    // For Y * X * Z, m12 is -sin x, m02 / m22 is tan y and m10 / m11 is tan z; cos x cancels in
    // both ratios.
    double m00 = 1 - 2 * (qy * qy + qz * qz);
    double m02 = 2 * (qx * qz + qw * qy);
    double m10 = 2 * (qx * qy + qw * qz);
    double m11 = 1 - 2 * (qx * qx + qz * qz);
    double m12 = 2 * (qy * qz - qw * qx);
    double m20 = 2 * (qx * qz - qw * qy);
    double m22 = 1 - 2 * (qx * qx + qy * qy);
    // Rounding can push the sine slightly past 1, where asin gives NaN.
    double sinX = std::clamp(-m12, -1.0, 1.0);
    double ax, ay, az;
    if (std::abs(sinX) < 0.9999999) {
        ax = std::asin(sinX);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        // Looking straight up or down: yaw and roll share one axis, so put it all in yaw.
        ax = sinX > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
        // At the pole only the difference or sum of yaw and roll is left in the matrix: Euler(90,
        // 30, 10) reads back as (90, 20, 0), the same rotation.
        ay = std::atan2(-m20, m00);
        az = 0;
    }
    constexpr double toDegrees = 180.0 / std::numbers::pi;
    return {WrapDegrees(ax * toDegrees), WrapDegrees(ay * toDegrees), WrapDegrees(az * toDegrees)};
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.Normalized();
    if (f == Vector3::Zero()) return Identity();
    if (f.y == 0 && up.x == 0 && up.y > 0 && up.z == 0 && (f.x != 0 || f.z != 0)) {
        // A turn about y alone (whatever walks on the ground does this every few frames): the basis
        // below comes to this, with its sign chosen the same way, without building it.
        const float length = std::sqrt(f.x * f.x + f.z * f.z), x = f.x / length, z = f.z / length;
        // Here z is the cosine of the turn and x its sine. Splitting on the sign of z keeps the
        // divisor at 1.41 or more; facing straight back, the first branch would divide by zero.
        if (z >= 0) {
            const float w = std::sqrt((1 + z) * 0.5f);
            return {0, x / (2 * w), 0, w};
        }
        const float y = std::sqrt((1 - z) * 0.5f);
        return {0, y, 0, x / (2 * y)};
    }
    Vector3 right = Vector3::Cross(up, f);
    // Also taken when up is zero. The cross product then gives no usable right axis.
    if (right.SqrMagnitude() < 1e-12f) return FromToRotation(Vector3::Forward(), f);
    right.Normalize();
    return FromBasis(right, Vector3::Cross(f, right), f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Vector3 a = from.Normalized();
    Vector3 b = to.Normalized();
    if (a == Vector3::Zero() || b == Vector3::Zero()) return Identity();
    float dot = Vector3::Dot(a, b);
    // For opposite directions both the cross product and 1 + dot vanish, so any perpendicular axis
    // serves for the half turn.
    if (dot < -0.999999f) return AngleAxis(180.0f, Vector3::AnyPerpendicular(a));
    // Half-angle form: (a x b, 1 + a.b) normalised, stable for every angle short of 180.
    Vector3 c = Vector3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1.0f + dot}.Normalized();
}

Quaternion Quaternion::Inverse(Quaternion q) {
    float sqr = Dot(q, q);
    if (sqr < 1e-20f) return Identity();
    // Dividing by the squared length makes this a true inverse even when q is not unit length.
    return {-q.x / sqr, -q.y / sqr, -q.z / sqr, q.w / sqr};
}

Quaternion Quaternion::Normalized() const {
    float length = std::sqrt(Dot(*this, *this));
    if (length < 1e-10f) return Identity();
    return {x / length, y / length, z / length, w / length};
}

Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
    return FromGlm(glm::normalize(glm::slerp(ToGlm(a.Normalized()), ToGlm(b.Normalized()), t)));
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Quaternion::LerpUnclamped(Quaternion a, Quaternion b, float t) {
    // Negating b when the dot product is negative picks its equivalent on the near side, so the
    // blend takes the shorter arc.
    if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .Normalized();
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
    float dot = Mathf::Min(Mathf::Abs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    // The cutoff treats turns below about 0.16 degrees as none, so RotateTowards snaps to its goal
    // from there.
    return dot > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(dot) * Mathf::Rad2Deg;
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    // For rotations 90 degrees apart and a step of 30, t is 1/3. The zero case above must return
    // first, or this would divide by zero.
    return SlerpUnclamped(from, to, Mathf::Min(1.0f, maxDegreesDelta / angle));
}

} // namespace platform
