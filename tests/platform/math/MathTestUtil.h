/*
 * The stream operators print vectors, quaternions and colours component by component, and the
 * assertion helpers feed them into gtest AssertionResults, so a failed EXPECT_TRUE shows the
 * values involved instead of a bare false. Vectors and colours are compared by the length of their
 * difference, rotations by the angle between them, and matrices element by element.
 */
#pragma once
// Tolerant comparisons with readable failure messages for the math tests.
#include "platform/math/Math.h"

#include <gtest/gtest.h>
#include <ostream>

namespace platform {

inline std::ostream& operator<<(std::ostream& os, Vector2 v) {
    return os << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vector3 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, Vector4 v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, Quaternion q) {
    return os << "Quaternion(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, Color c) {
    return os << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// The tolerance bounds the straight-line length of the difference, not each component: an error of
// 0.00008 on both x and y has length about 0.000113 and fails the default 1e-4.
inline testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-4f) {
    if (Vector3::Distance(actual, expected) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

inline testing::AssertionResult Near(Vector4 actual, Vector4 expected, float tolerance = 1e-4f) {
    if (Vector4::Distance(actual, expected) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

inline testing::AssertionResult Near(Color actual, Color expected, float tolerance = 1e-4f) {
    // Packing the channels into a Vector4 makes alpha weigh as much as red, green and blue.
    Vector4 a{actual.r, actual.g, actual.b, actual.a}, e{expected.r, expected.g, expected.b, expected.a};
    if (Vector4::Distance(a, e) <= tolerance) return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual << " is not within " << tolerance << " of " << expected;
}

// Same rotation, either sign, within degrees.
inline testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected, float degrees = 0.05f) {
    float angle = Quaternion::Angle(actual, expected);
    if (angle <= degrees) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << actual << " differs from " << expected << " by " << angle << " degrees";
}

inline testing::AssertionResult Near(const Matrix4x4& actual, const Matrix4x4& expected,
                                     float tolerance = 1e-4f) {
    // Stops at the first element out of tolerance, so a failure names one element even when
    // several differ.
    for (int i = 0; i < 16; ++i) {
        // The array is column-major, so index 13 is reported as (13 % 4, 13 / 4) = (1, 3): row
        // first, then column.
        if (Mathf::Abs(actual.m[i] - expected.m[i]) > tolerance)
            return testing::AssertionFailure() << "element (" << i % 4 << ", " << i / 4 << ") is "
                                               << actual.m[i] << ", expected " << expected.m[i];
    }
    return testing::AssertionSuccess();
}

} // namespace platform
