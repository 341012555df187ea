/*
 * Implements the bad-index report shared by the vector types and a damped spring step that eases a
 * point towards a target, with velocity carried from call to call.
 */
#include "platform/math/Vector2.h"

#include "platform/math/Misuse.h"

#include <string>

namespace platform {

void detail::ReportBadComponentIndex(const char* type, int index) {
    Misuse::Report(std::string(type) + ": component index " + std::to_string(index) + " is out of range");
}

Vector2 Vector2::SmoothDamp(Vector2 current, Vector2 target, Vector2& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    // Written as a negated test so that a NaN deltaTime also leaves position and velocity
    // unchanged.
    if (!(deltaTime > 0.0f)) return current;
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    Vector2 originalTo = target;
    // Limiting the remaining distance is what limits the speed.
    Vector2 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;
    Vector2 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vector2 output = target + (change + temp) * decay;
    if (Dot(originalTo - current, output - originalTo) > 0.0f) {
        output = originalTo;
        velocity = Zero();
    }
    return output;
}

} // namespace platform
