/*
 * Turns vectors along arcs and eases them towards targets. SlerpUnclamped and RotateTowards split
 * each input into direction and length, choose a turning axis, rotate with RotateAbout and then
 * apply the new length. Parallel and opposite directions are handled apart because their cross
 * product gives no usable axis. SmoothDamp shares none of this and works on whole vectors, keeping
 * its progress in the caller's velocity.
 */
#include "platform/math/Vector3.h"

namespace platform {
namespace {

// Rodrigues' rotation of unit vector v about unit axis by radians.
Vector3 RotateAbout(Vector3 v, Vector3 axis, float radians) {
    float c = std::cos(radians);
    float s = std::sin(radians);
    // For a quarter turn of Forward about Up only the middle term remains, and Cross(Up, Forward)
    // is Right.
    return v * c + Vector3::Cross(axis, v) * s + axis * (Vector3::Dot(axis, v) * (1.0f - c));
}

} // namespace

Vector3 Vector3::AnyPerpendicular(Vector3 v) {
    // Cross with the axis least aligned to v keeps the result well conditioned.
    Vector3 a{Mathf::Abs(v.x), Mathf::Abs(v.y), Mathf::Abs(v.z)};
    // Ties go to the earlier axis: Up is crossed with Right and gives Back.
    Vector3 other = (a.x <= a.y && a.x <= a.z) ? Right() : (a.y <= a.z ? Up() : Forward());
    return Cross(v, other).Normalized();
}

Vector3 Vector3::SlerpUnclamped(Vector3 a, Vector3 b, float t) {
    float lengthA = a.Magnitude();
    float lengthB = b.Magnitude();
    // A vector this short has no reliable direction, so there is no arc to follow.
    if (lengthA < 1e-6f || lengthB < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 dirA = a / lengthA;
    Vector3 dirB = b / lengthB;
    float length = lengthA + (lengthB - lengthA) * t;
    float dot = Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
    // Within about 0.001 radians the cross product is too short to give a good axis, and a
    // straight blend is practically the same as the arc.
    if (dot > 0.9999995f) return LerpUnclamped(dirA, dirB, t).Normalized() * length;
    Vector3 axis = dot < -0.9999995f ? AnyPerpendicular(dirA) : Cross(dirA, dirB).Normalized();
    // From (2, 0, 0) to (0, 0, 4) at t = 0.5 the length is 3 and the turn 45 degrees, giving about
    // (2.12, 0, 2.12).
    return RotateAbout(dirA, axis, std::acos(dot) * t) * length;
}

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::RotateTowards(Vector3 current, Vector3 target, float maxDegreesDelta,
                               float maxMagnitudeDelta) {
    float lengthA = current.Magnitude();
    float lengthB = target.Magnitude();
    // Without two directions only the length limit applies, as a straight move.
    if (lengthA < 1e-6f || lengthB < 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);
    Vector3 dirA = current / lengthA;
    Vector3 dirB = target / lengthB;
    float length = Mathf::MoveTowards(lengthA, lengthB, maxMagnitudeDelta);
    float dot = Mathf::Clamp(Dot(dirA, dirB), -1.0f, 1.0f);
    float angle = std::acos(dot);
    float step = Mathf::Min(angle, maxDegreesDelta * Mathf::Deg2Rad);
    // When the step covers the whole angle, the target's own direction is used, so arrival carries
    // no rotation error.
    if (step >= angle || dot > 0.9999995f) return dirB * length;
    Vector3 axis = dot < -0.9999995f ? AnyPerpendicular(dirA) : Cross(dirA, dirB).Normalized();
    return RotateAbout(dirA, axis, step) * length;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0.0f)) return current;
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector3 originalTo = target;
    Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    // Brings a distant target closer for this step: with maxSpeed 5 and smoothTime 0.2 it lies at
    // most 1 unit away.
    target = current - change;
    Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector3 output = target + (change + temp) * decay;
    // A positive dot means the step went past the real target, not the shortened one. Landing on
    // it and clearing velocity stops any oscillation around it.
    if (Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        velocity = Zero();
    }
    return output;
}

} // namespace platform
