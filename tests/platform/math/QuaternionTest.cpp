/*
 * Pins down the rotation conventions that callers of Quaternion rely on: angles in degrees,
 * positive yaw turning forward to the right, and Euler angles applied as roll, pitch, yaw. Each
 * test builds its own values and shares no state with the others. Results are mostly judged by
 * where they send a vector or by SameRotation within a tolerance, since several angle triples, and
 * a quaternion and its negative, can describe one rotation. Plain equality is kept for results
 * that must be a set value, such as identity for input without a direction.
 */
#include "tests/support/MathExpect.h"

#include <vector>

namespace platform {
namespace {

using testing_support::Near;
using testing_support::SameRotation;

TEST(QuaternionTest, KnownRotationsOfTheAxes) {
    struct Case {
        Vector3 euler, input, expected;
    };
    const std::vector<Case> cases = {
        {{0, 90, 0}, Vector3::Forward(), Vector3::Right()}, // turning right
        {{0, -90, 0}, Vector3::Forward(), Vector3::Left()},
        {{90, 0, 0}, Vector3::Forward(), Vector3::Down()}, // pitching down
        {{0, 0, 90}, Vector3::Right(), Vector3::Up()},     // rolling left
        {{0, 180, 0}, Vector3::Right(), Vector3::Left()},
        {{0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Euler" << c.euler << " * " << c.input);
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected));
    }
    EXPECT_TRUE(Near(Quaternion::AngleAxis(90, Vector3::Up()) * Vector3::Forward(), Vector3::Right()));
    // A zero axis gives nothing to turn about, so the angle is ignored and identity comes back.
    EXPECT_EQ(Quaternion::AngleAxis(45, Vector3::Zero()), Quaternion::Identity());
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    const Vector3 angles{30, 45, 60};
    // In a product the rightmost factor reaches the vector first, so z stands last here.
    Quaternion composed = Quaternion::AngleAxis(angles.y, Vector3::Up()) *
                          Quaternion::AngleAxis(angles.x, Vector3::Right()) *
                          Quaternion::AngleAxis(angles.z, Vector3::Forward());
    EXPECT_TRUE(SameRotation(Quaternion::Euler(angles), composed, 1e-3f));
    Quaternion otherOrder = Quaternion::AngleAxis(angles.x, Vector3::Right()) *
                            Quaternion::AngleAxis(angles.y, Vector3::Up()) *
                            Quaternion::AngleAxis(angles.z, Vector3::Forward());
    EXPECT_FALSE(SameRotation(Quaternion::Euler(angles), otherOrder, 1.0f));
    // Quarter turns make the order visible on a single vector.
    EXPECT_TRUE(Near(Quaternion::Euler(90, 90, 0) * Vector3::Forward(), Vector3::Down()));
    // Roll 90 takes up to left, then yaw 90 takes left to forward. With yaw first, up would stay
    // put and then end at left.
    EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 90) * Vector3::Up(), Vector3::Forward()));
    // Applying step by step in world space: roll, then pitch, then yaw.
    Vector3 v{0.3f, -0.5f, 0.8f};
    Vector3 stepped = Quaternion::AngleAxis(angles.y, Vector3::Up()) *
                      (Quaternion::AngleAxis(angles.x, Vector3::Right()) *
                       (Quaternion::AngleAxis(angles.z, Vector3::Forward()) * v));
    EXPECT_TRUE(Near(Quaternion::Euler(angles) * v, stepped));
}

TEST(QuaternionTest, EulerAnglesRoundTrip) {
    const std::vector<Vector3> table = {
        {0, 0, 0},     {10, 20, 30},   {-30, 200, -45},       {45, 0, 0},       {0, 359.9f, 0},
        {0, 0, 180},   {89, 10, 20},   {89.9f, 45, 5},        {-89.9f, 120, 7}, {89.99f, 15, 0},
        {90, 30, 0},   {-90, 0, 40},   {90, 30, 20},          {270, 10, 0},     {180, 0, 0},
        {135, 60, 10}, {0.001f, 0, 0}, {-0.001f, 0, -0.001f},
    };
    for (Vector3 in : table) {
        SCOPED_TRACE(testing::Message() << "Euler" << in);
        Quaternion q = Quaternion::Euler(in);
        Vector3 out = q.EulerAngles();
        for (int i = 0; i < 3; ++i) {
            // Each angle is reported in the range 0 up to but not including 360, so an input of
            // -45 has to come back as 315.
            EXPECT_GE(out[i], 0.0f);
            EXPECT_LT(out[i], 360.0f);
        }
        EXPECT_TRUE(SameRotation(Quaternion::Euler(out), q, 0.02f)) << "came back as " << out;
        // Away from the poles the same three angles come back (modulo 360).
        float pitch = Mathf::DeltaAngle(0, in.x);
        // DeltaAngle folds 270 to -90, so that row is skipped like the other poles. Pitches beyond
        // 90 are skipped as well, because 135, 60, 10 is the same rotation as 45, 240, 190 and
        // either triple would be right.
        if (Mathf::Abs(pitch) < 89.5f) {
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(Mathf::DeltaAngle(in[i], out[i]), 0, 0.01f) << "axis " << i;
        }
    }
}

// At pitch 90 yaw and roll turn about the same vertical line, so only their difference counts: 30
// and 20 leave a yaw of 10 with roll set to exactly 0.
TEST(QuaternionTest, EulerAnglesAtThePolePutsEverythingInYaw) {
    Vector3 out = Quaternion::Euler(90, 30, 20).EulerAngles();
    EXPECT_NEAR(out.x, 90, 0.01f);
    EXPECT_EQ(out.z, 0);
    EXPECT_TRUE(SameRotation(Quaternion::Euler(out), Quaternion::Euler(90, 30, 20)));
}

TEST(QuaternionTest, LookRotationPointsForwardAlongTheDirection) {
    const std::vector<Vector3> directions = {
        Vector3::Forward(), Vector3::Right(), Vector3::Back(), {1, 1, 0},
        {-2, -1, 3},        {0.01f, -1, 0},   {5, 0, -5},
    };
    for (Vector3 d : directions) {
        SCOPED_TRACE(testing::Message() << "LookRotation" << d);
        Quaternion q = Quaternion::LookRotation(d);
        EXPECT_TRUE(Near(q * Vector3::Forward(), d.Normalized()));
        // Upright: right stays level and up leans towards world up.
        EXPECT_NEAR((q * Vector3::Right()).y, 0, 1e-4f);
        EXPECT_GE((q * Vector3::Up()).y, 0);
        // The up axis follows the tilt and stays at a right angle to the view direction.
        EXPECT_NEAR(Vector3::Dot(q * Vector3::Up(), d.Normalized()), 0, 1e-4f);
    }
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::Right()), Quaternion::Euler(0, 90, 0)));
    // This direction looks 45 degrees below level, and looking down is positive pitch.
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation({0, -1, 1}), Quaternion::Euler(45, 0, 0)));
}

// A level direction takes a shortcut; it must give the very quaternion, sign included, that a direction
// a hair off level gets from the full basis, all the way round.
TEST(QuaternionTest, LookRotationOfALevelDirectionMatchesTheFullBasis) {
    for (int degrees = 0; degrees < 360; degrees += 15) {
        SCOPED_TRACE(degrees);
        const float a = static_cast<float>(degrees) * Mathf::Deg2Rad;
        // The length of 2 makes sure the shortcut does not depend on a unit direction.
        const Quaternion level = Quaternion::LookRotation({2 * std::sin(a), 0, 2 * std::cos(a)});
        // A rise of 1e-6 over a length of 2 changes the components by well under the 1e-5
        // tolerance, so a larger gap can only come from the two ways of computing.
        const Quaternion tilted = Quaternion::LookRotation({2 * std::sin(a), 1e-6f, 2 * std::cos(a)});
        // Compared component by component because SameRotation is about the rotation, while a
        // flipped sign has to fail here.
        EXPECT_NEAR(level.x, tilted.x, 1e-5f);
        EXPECT_NEAR(level.y, tilted.y, 1e-5f);
        EXPECT_NEAR(level.z, tilted.z, 1e-5f);
        EXPECT_NEAR(level.w, tilted.w, 1e-5f);
    }
}

TEST(QuaternionTest, LookRotationDegenerateInputs) {
    EXPECT_EQ(Quaternion::LookRotation(Vector3::Zero()), Quaternion::Identity());
    // Straight up with the default up: no roll reference, but forward still points there.
    Quaternion up = Quaternion::LookRotation(Vector3::Up());
    EXPECT_TRUE(Near(up * Vector3::Forward(), Vector3::Up()));
    EXPECT_TRUE(Near(up * Vector3::Right(), Vector3::Right()));
    // A custom up rolls the view.
    Quaternion rolled = Quaternion::LookRotation(Vector3::Forward(), Vector3::Left());
    // With left as up, the view is rolled by 90 degrees about forward.
    EXPECT_TRUE(Near(rolled * Vector3::Up(), Vector3::Left()));
}

TEST(QuaternionTest, FromToRotationTakesOneDirectionOntoAnother) {
    struct Case {
        Vector3 from, to;
    };
    // Parallel vectors of different length must give no turn. Opposite ones have no single
    // shortest axis, so the checks look only at where the vector lands and how far it turned, not
    // at the axis chosen.
    const std::vector<Case> cases = {
        {Vector3::Forward(), Vector3::Right()}, {Vector3::Up(), {1, 1, 0}}, {{0, 0, 3}, {0, 0, 7}},
        {Vector3::Up(), Vector3::Down()},       {{1, 2, 3}, {-1, -2, -3}},  {{1, 2, 3}, {3, -1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
        Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        EXPECT_TRUE(Near(q * c.from.Normalized(), c.to.Normalized()));
        // The shortest turn: no more than the angle between them.
        EXPECT_NEAR(Quaternion::Angle(Quaternion::Identity(), q), Vector3::Angle(c.from, c.to), 0.05f);
    }
    EXPECT_EQ(Quaternion::FromToRotation(Vector3::Zero(), Vector3::Up()), Quaternion::Identity());
}

TEST(QuaternionTest, InverseUndoesTheRotation) {
    const std::vector<Quaternion> rotations = {Quaternion::Euler(10, 20, 30), Quaternion::Euler(-80, 170, 5),
                                               Quaternion::AngleAxis(123, {1, 1, 1})};
    for (Quaternion q : rotations) {
        SCOPED_TRACE(q);
        EXPECT_TRUE(SameRotation(q * Quaternion::Inverse(q), Quaternion::Identity()));
        // The inverse must also undo the turn on a vector, not just cancel in a product.
        EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, -2, 3)), {1, -2, 3}));
    }
    float degrees = 0;
    Vector3 axis;
    // The axis goes in with length 2 and must come back as a unit vector, with the angle
    // unaffected.
    Quaternion::AngleAxis(70, {0, 2, 0}).ToAngleAxis(degrees, axis);
    EXPECT_NEAR(degrees, 70, 1e-3f);
    EXPECT_TRUE(Near(axis, Vector3::Up()));
}

TEST(QuaternionTest, SlerpEndpointsMidpointAndShortestPath) {
    Quaternion a = Quaternion::Identity();
    Quaternion b = Quaternion::AngleAxis(90, Vector3::Up());
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0), a, 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 1), b, 1e-3f));
    // Slerp clamps t to 0..1, so -3 gives a and 4 gives b.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, -3), a, 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 4), b, 1e-3f));
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::Up()), 1e-3f));
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(a, b, 0.25f), Quaternion::AngleAxis(22.5f, Vector3::Up()), 1e-3f));
    // Without the clamp the turn carries on past b: t = 2 doubles 90 degrees to 180.
    EXPECT_TRUE(
        SameRotation(Quaternion::SlerpUnclamped(a, b, 2), Quaternion::AngleAxis(180, Vector3::Up()), 1e-2f));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(a, b, 0.5f), Quaternion::AngleAxis(45, Vector3::Up()), 1e-3f));
    // -b is the same rotation as b: the blend must not go the long way round.
    Quaternion negB{-b.x, -b.y, -b.z, -b.w};
    // The dot product of a and negB is negative. Blending them as they stand would give a turn of
    // 135 degrees the other way at the midpoint instead of 45.
    EXPECT_TRUE(
        SameRotation(Quaternion::Slerp(a, negB, 0.5f), Quaternion::AngleAxis(45, Vector3::Up()), 1e-3f));
    EXPECT_TRUE(
        SameRotation(Quaternion::Lerp(a, negB, 0.5f), Quaternion::AngleAxis(45, Vector3::Up()), 1e-3f));
    // Slerp keeps a constant angular speed, unlike Lerp.
    Quaternion wide = Quaternion::AngleAxis(170, Vector3::Up());
    // A quarter of 170 degrees is 42.5.
    EXPECT_NEAR(Quaternion::Angle(a, Quaternion::Slerp(a, wide, 0.25f)), 42.5f, 0.01f);
    // A normalised straight blend reaches only about 35.8 degrees here. The midpoint could not
    // show this, since by symmetry both methods agree there.
    EXPECT_GT(Mathf::Abs(Quaternion::Angle(a, Quaternion::Lerp(a, wide, 0.25f)) - 42.5f), 1.0f);
}

TEST(QuaternionTest, RotateTowardsStepsByAtMostTheLimit) {
    Quaternion from = Quaternion::Euler(0, 0, 0);
    Quaternion to = Quaternion::Euler(0, 90, 0);
    Quaternion q = from;
    int steps = 0;
    // The loop ends early only if the last step lands on the target, which takes 90 / 10 = 9
    // steps. The cap of 100 keeps a step that never arrives from hanging the test.
    while (q != to && steps < 100) {
        Quaternion next = Quaternion::RotateTowards(q, to, 10);
        EXPECT_LE(Quaternion::Angle(q, next), 10.01f);
        q = next;
        ++steps;
    }
    EXPECT_EQ(steps, 9);
    // A limit larger than the remaining 90 degrees stops at the target and does not overshoot.
    EXPECT_EQ(Quaternion::RotateTowards(from, to, 500), to);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 30, 0), Quaternion::Euler(0, -30, 0)), 60, 1e-2f);
}

} // namespace
} // namespace platform
