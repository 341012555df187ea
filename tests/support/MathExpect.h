/*
 * Gives tests one overloaded comparison, Near, plus SameRotation for quaternions, all returning an
 * AssertionResult that carries its own failure text. Vectors and colours are reduced to a single
 * distance and judged by a shared helper, while matrices are walked entry by entry and rotations
 * are judged by angle. The stream operators supply the printed values in those messages, so a
 * change to one alters the text of the failures that show that type.
 */
#pragma once
// Tolerant comparisons of vectors, colours, rotations and matrices for EXPECT_TRUE, with failure
// messages that show both values: EXPECT_TRUE(Near(t.Position(), {1, 2, 3}, 1e-3f)).
// Vectors and colours are near when their distance is within the tolerance.
#include "platform/math/Math.h"

#include <gtest/gtest.h>

#include <ostream>

namespace platform {
// Here, beside the types, so GoogleTest prints them in every failure message.
inline std::ostream& operator<<(std::ostream& os, Vector2 v) {
    return os << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vector4 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
// The type name in front tells a rotation from a Vector4, which also prints four numbers.
inline std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << "Quaternion(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, Color c) {
    return os << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
} // namespace platform

namespace testing_support {

// For vectors this bounds the whole distance, not each component: errors of 0.00008 on both x and
// y make about 0.000113 and fail, while two matrix entries off by 0.00008 each still pass.
constexpr float NEAR_TOLERANCE = 1e-4f;

namespace detail {
// The caller works out the distance, so T needs only a stream operator here.
template <class T>
testing::AssertionResult NearByDistance(T actual, T expected, float distance, float tolerance) {
    // The limit itself passes. A NaN distance compares false and so ends as a failure.
    if (distance <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}
} // namespace detail

inline testing::AssertionResult Near(platform::Vector2 actual, platform::Vector2 expected,
                                     float tolerance = NEAR_TOLERANCE) {
    return detail::NearByDistance(actual, expected, platform::Vector2::Distance(actual, expected), tolerance);
}
inline testing::AssertionResult Near(platform::Vector3 actual, platform::Vector3 expected,
                                     float tolerance = NEAR_TOLERANCE) {
    return detail::NearByDistance(actual, expected, platform::Vector3::Distance(actual, expected), tolerance);
}
inline testing::AssertionResult Near(platform::Vector4 actual, platform::Vector4 expected,
                                     float tolerance = NEAR_TOLERANCE) {
    return detail::NearByDistance(actual, expected, platform::Vector4::Distance(actual, expected), tolerance);
}
inline testing::AssertionResult Near(platform::Color actual, platform::Color expected,
                                     float tolerance = NEAR_TOLERANCE) {
    // Going through Vector4 makes alpha weigh as much as red, green or blue. The original colours
    // are still the ones passed on, so the message prints them as colours.
    const platform::Vector4 a{actual.r, actual.g, actual.b, actual.a};
    const platform::Vector4 e{expected.r, expected.g, expected.b, expected.a};
    return detail::NearByDistance(actual, expected, platform::Vector4::Distance(a, e), tolerance);
}
// Element by element.
inline testing::AssertionResult Near(const platform::Matrix4x4& actual, const platform::Matrix4x4& expected,
                                     float tolerance = NEAR_TOLERANCE) {
    for (int i = 0; i < 16; ++i) {
        // Stops at the first entry out of tolerance. The flat index is reported as a pair: i = 6
        // is shown as (2, 1).
        if (platform::Mathf::Abs(actual.m[i] - expected.m[i]) > tolerance)
            return testing::AssertionFailure() << "element (" << i % 4 << ", " << i / 4 << ") is "
                                               << actual.m[i] << ", expected " << expected.m[i];
    }
    return testing::AssertionSuccess();
}

// The same rotation, either sign, within `degrees`.
inline testing::AssertionResult SameRotation(platform::Quaternion actual, platform::Quaternion expected,
                                             float degrees = 0.05f) {
    // The tolerance is an angle in degrees, so NEAR_TOLERANCE plays no part here.
    const float angle = platform::Quaternion::Angle(actual, expected);
    if (angle <= degrees) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << actual << " differs from " << expected << " by " << angle << " degrees";
}

} // namespace testing_support
