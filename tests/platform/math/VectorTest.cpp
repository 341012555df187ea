/*
 * Checks Vector2, Vector3 and Vector4: axis conventions, angles, lengths, projection, turning,
 * component access and arithmetic. Exact comparison is used where the arithmetic has no rounding
 * or a fixed value must come back, and Near where a square root or trigonometry is involved.
 * Zero-length, opposite and out-of-range inputs get fixed answers, so callers can rely on them
 * instead of testing first.
 */
#include "tests/support/MathExpect.h"

#include "platform/core/Log.h"

#include <vector>

namespace platform {
namespace {

using testing_support::Near;

// Fixes the cyclic order right, up, forward: crossing any two neighbours in that order gives the
// third. Swapping the operands would negate the result.
TEST(VectorTest, AxesAreLeftHanded) {
    EXPECT_EQ(Vector3::Cross(Vector3::Right(), Vector3::Up()), Vector3::Forward());
    EXPECT_EQ(Vector3::Cross(Vector3::Up(), Vector3::Forward()), Vector3::Right());
    EXPECT_EQ(Vector3::Cross(Vector3::Forward(), Vector3::Right()), Vector3::Up());
    EXPECT_EQ(-Vector3::Forward(), Vector3::Back());
    // A Vector2 becomes x and y with z = 0, whereas XZ() picks the ground plane, so the two are
    // not inverses of each other.
    EXPECT_EQ(Vector3(Vector2(3, 4)), Vector3(3, 4, 0));
    EXPECT_EQ(Vector3(1, 2, 3).XZ(), Vector2(1, 3));
}

TEST(VectorTest, AnglesBetweenDirections) {
    struct Case {
        Vector3 from, to;
        float angle, signedAboutUp;
    };
    // The signed angle is positive when turning from forward to right, seen about up. A zero
    // vector has no direction, and its angle is defined as 0.
    const std::vector<Case> cases = {
        {Vector3::Forward(), Vector3::Right(), 90, 90},
        {Vector3::Forward(), Vector3::Left(), 90, -90},
        {Vector3::Forward(), {1, 0, 1}, 45, 45},
        {Vector3::Forward(), Vector3::Back(), 180, 180},
        {{0, 0, 5}, {0, 0, 2}, 0, 0},
        {Vector3::Zero(), Vector3::Right(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-3f);
        EXPECT_NEAR(Mathf::Abs(Vector3::SignedAngle(c.from, c.to, Vector3::Up())),
                    Mathf::Abs(c.signedAboutUp), 1e-3f);
        // At 180 degrees either turning sense is correct, and at 0 there is no sense at all, so
        // the sign is compared only in between; the check above covers the size.
        if (c.angle > 0 && c.angle < 180) {
            EXPECT_NEAR(Vector3::SignedAngle(c.from, c.to, Vector3::Up()), c.signedAboutUp, 1e-3f);
        }
    }
    // In 2D, counterclockwise is positive: right to up is +90.
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Right(), Vector2::Up()), 90, 1e-3f);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::Up(), Vector2::Right()), -90, 1e-3f);
    EXPECT_NEAR(Vector2::Angle({1, 0}, {-1, 1}), 135, 1e-3f);
}

TEST(VectorTest, LengthHelpersHandleZeroAndNeverOvershoot) {
    // Dividing by a zero length would give NaN, so the zero vector has to come back unchanged.
    EXPECT_EQ(Vector3::Zero().Normalized(), Vector3::Zero());
    EXPECT_EQ(Vector2::Zero().Normalized(), Vector2::Zero());
    EXPECT_TRUE(Near(Vector3(3, 0, 4).Normalized(), {0.6f, 0, 0.8f}));
    // The length is 5, so a limit of 2.5 halves each component; the limit of 10 below leaves the
    // vector untouched.
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({3, 0, 4}, 2.5f), {1.5f, 0, 2}));
    EXPECT_EQ(Vector3::ClampMagnitude({3, 0, 4}, 10), Vector3(3, 0, 4));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {0, 0, 10}, 4), {0, 0, 4}));
    EXPECT_EQ(Vector3::MoveTowards({0, 0, 9}, {0, 0, 10}, 4), Vector3(0, 0, 10));
    // Start and target coincide, so there is no direction to normalize, and the target must still
    // come back.
    EXPECT_EQ(Vector2::MoveTowards({1, 1}, {1, 1}, 4), Vector2(1, 1));
    EXPECT_EQ(Vector3::Lerp({0, 0, 0}, {10, 20, 30}, 2), Vector3(10, 20, 30));
    EXPECT_EQ(Vector3::LerpUnclamped({0, 0, 0}, {10, 20, 30}, -0.5f), Vector3(-5, -10, -15));
    EXPECT_EQ(Vector3::Scale({1, 2, 3}, {4, 5, 6}), Vector3(4, 10, 18));
    EXPECT_EQ(Vector3::Min({1, 5, 3}, {4, 2, 6}), Vector3(1, 2, 3));
    EXPECT_EQ(Vector3::Max({1, 5, 3}, {4, 2, 6}), Vector3(4, 5, 6));
}

TEST(VectorTest, ProjectionAndReflection) {
    Vector3 v{3, 4, 5};
    // The axis need not be unit length: the dot product 40 over the squared length 100, times 10,
    // gives 4.
    EXPECT_TRUE(Near(Vector3::Project(v, {0, 10, 0}), {0, 4, 0}));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane(v, Vector3::Up()), {3, 0, 5}));
    EXPECT_EQ(Vector3::Project(v, Vector3::Zero()), Vector3::Zero());
    // A ball falling onto the ground at 45 degrees bounces back up at 45 degrees.
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::Up()), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3(Vector2::Reflect({1, -1}, {0, 1})), {1, 1, 0}));
}

TEST(VectorTest, SlerpFollowsTheArc) {
    EXPECT_TRUE(Near(Vector3::Slerp({0, 0, 2}, {4, 0, 0}, 0), {0, 0, 2}));
    EXPECT_TRUE(Near(Vector3::Slerp({0, 0, 2}, {4, 0, 0}, 1), {4, 0, 0}));
    EXPECT_TRUE(Near(Vector3::Slerp({0, 0, 2}, {4, 0, 0}, 7), {4, 0, 0}));
    // Half way round the quarter turn, with the length half way between 2 and 4.
    Vector3 mid = Vector3::Slerp({0, 0, 2}, {4, 0, 0}, 0.5f);
    // The directions meet at 45 degrees and the length is 3, about (2.12, 0, 2.12). A straight
    // blend would give (2, 0, 1), only about 2.24 long.
    EXPECT_TRUE(Near(mid, Vector3(1, 0, 1).Normalized() * 3));
    // Opposite directions still turn through a perpendicular instead of collapsing through zero.
    Vector3 across = Vector3::Slerp(Vector3::Forward(), Vector3::Back(), 0.5f);
    // A straight blend of opposite vectors is zero half way. Which perpendicular is taken is left
    // open; only the length and the right angle are checked.
    EXPECT_NEAR(across.Magnitude(), 1, 1e-4f);
    EXPECT_NEAR(Vector3::Dot(across, Vector3::Forward()), 0, 1e-4f);
}

TEST(VectorTest, RotateTowardsLimitsTurnAndLength) {
    Vector3 current = Vector3::Forward() * 2;
    Vector3 target = Vector3::Right() * 5;
    // Two separate limits apply: the turn stops at 30 of the 90 degrees, and the length grows by
    // at most 1, from 2 to 3 on its way to 5.
    Vector3 step = Vector3::RotateTowards(current, target, 30, 1);
    EXPECT_NEAR(Vector3::Angle(current, step), 30, 1e-3f);
    EXPECT_NEAR(step.Magnitude(), 3, 1e-4f);
    EXPECT_NEAR(step.y, 0, 1e-5f) << "stays in the plane of the two vectors";
    // Both limits exceed what is needed, 90 degrees and a length change of 3, so the step ends on
    // the target without passing it.
    EXPECT_TRUE(Near(Vector3::RotateTowards(current, target, 180, 10), target));
}

TEST(VectorTest, BadComponentIndexIsReportedNotFatal) {
    LogCapture log;
    Log::SetEcho(false);
    Vector3 v{1, 2, 3};
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    // An index past the end falls back to the last component, z.
    EXPECT_EQ(v[7], 3);
    Vector4 w{1, 2, 3, 4};
    w[3] = 9;
    EXPECT_EQ(w.w, 9);
    // A negative index also lands on the last component and not the first, so this reads the 9
    // written just before.
    EXPECT_EQ(w[-1], 9);
    Log::SetEcho(true);
    // Only the two bad reads are logged; the valid reads and the write through w[3] add nothing.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Vector3: component index 7"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Vector4: component index -1"));
}

TEST(VectorTest, Vector4Arithmetic) {
    Vector4 a{1, 2, 3, 4};
    Vector4 b{Vector3{1, 1, 1}, 1};
    EXPECT_EQ(a + b, Vector4(2, 3, 4, 5));
    EXPECT_EQ(a - b, Vector4(0, 1, 2, 3));
    EXPECT_EQ(a * 2, Vector4(2, 4, 6, 8));
    EXPECT_EQ(Vector4::Dot(a, b), 10);
    EXPECT_EQ(a.XYZ(), Vector3(1, 2, 3));
    // With w = 0 a matrix's translation column has no effect, which is what a direction needs;
    // positions must pass w = 1 explicitly.
    EXPECT_EQ(Vector4(Vector3{1, 2, 3}).w, 0) << "a Vector3 becomes a direction by default";
}

} // namespace
} // namespace platform
