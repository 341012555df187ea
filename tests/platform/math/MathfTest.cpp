/*
 * Checks the scalar helpers of Mathf, then the damping functions for floats and for Vector3. The
 * angle, repeat and rounding tests walk tables of inputs with hand-worked results, and
 * SCOPED_TRACE names the row that failed. The damping tests play a spring over many frames,
 * feeding each result and the velocity it left behind into the next call, and check every frame as
 * well as the final resting place.
 */
#include "tests/support/MathExpect.h"

#include <vector>

namespace platform {
namespace {

using testing_support::Near;

TEST(MathfTest, AngleHelpersWrapTheShortWayRound) {
    struct Case {
        float current, target, delta;
    };
    // Expected deltas lie above -180 and up to +180. From 0 to 180 stays +180, while 0 to 181
    // becomes 181 - 360 = -179. Whole turns drop out: -720 to 30 is 750, less two turns, which
    // leaves 30.
    const std::vector<Case> cases = {
        {0, 90, 90},    {350, 10, 20}, {10, 350, -20}, {0, 180, 180},      {0, 181, -179},
        {-720, 30, 30}, {540, 0, 180}, {90, -270, 0},  {0, 359.5f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        EXPECT_NEAR(Mathf::DeltaAngle(c.current, c.target), c.delta, 1e-3f);
        // The result is not wrapped back into one turn: half way from 350 to 10 is 350 + 20 * 0.5
        // = 360, not 0.
        EXPECT_NEAR(Mathf::LerpAngle(c.current, c.target, 0.5f), c.current + c.delta * 0.5f, 1e-3f);
        // A factor of 3 is clamped to 1, so 350 to 10 ends at 370, the target's direction but not
        // its number.
        EXPECT_NEAR(Mathf::LerpAngle(c.current, c.target, 3.0f), c.current + c.delta, 1e-3f);
        // A small step turns the short way; a big one lands exactly on target.
        float step = Mathf::MoveTowardsAngle(c.current, c.target, 5.0f);
        // Rows closer than the step, such as 0 to 359.5, would reach the target at once, so the
        // partial step is checked only for larger deltas.
        if (Mathf::Abs(c.delta) > 5.0f) {
            EXPECT_NEAR(step, c.current + 5.0f * Mathf::Sign(c.delta), 1e-3f);
        }
        // Exact equality holds because the target itself must come back: 350 to 10 gives 10 here,
        // where LerpAngle gives 370.
        EXPECT_EQ(Mathf::MoveTowardsAngle(c.current, c.target, 360.0f), c.target);
    }
}

TEST(MathfTest, RepeatAndPingPongStayInRangeForNegativeInput) {
    struct Case {
        float t, length, repeat, pingPong;
    };
    // At t equal to the length, Repeat has already wrapped to 0 while PingPong is at its peak.
    // PingPong has a period of twice the length: 7 with length 3 is 1 into the second period, so
    // 1. For -4, Repeat adds two lengths and gives 2.
    const std::vector<Case> cases = {
        {0, 3, 0, 0}, {2, 3, 2, 2}, {3, 3, 0, 3}, {4, 3, 1, 2}, {7, 3, 1, 1}, {-1, 3, 2, 1}, {-4, 3, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t=" << c.t);
        EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.repeat, 1e-5f);
        EXPECT_NEAR(Mathf::PingPong(c.t, c.length), c.pingPong, 1e-5f);
    }
}

TEST(MathfTest, InterpolationClampsAndSurvivesDegenerateRanges) {
    EXPECT_EQ(Mathf::Lerp(10, 20, 1.5f), 20);
    EXPECT_EQ(Mathf::Lerp(10, 20, -1), 10);
    EXPECT_EQ(Mathf::LerpUnclamped(10, 20, 1.5f), 25);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
    // A reversed range works too: (12 - 20) / (10 - 20) = 0.8.
    EXPECT_EQ(Mathf::InverseLerp(20, 10, 12), 0.8f);
    // An empty range would divide zero by zero, so the expected answer is a plain 0.
    EXPECT_EQ(Mathf::InverseLerp(5, 5, 5), 0.0f);
    EXPECT_EQ(Mathf::InverseLerp(10, 20, 99), 1.0f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5.0f);
    EXPECT_EQ(Mathf::SmoothStep(0, 10, 2.0f), 10.0f);
    EXPECT_EQ(Mathf::MoveTowards(0, 10, 3), 3);
    // The step of 3 is longer than the 1 that remains, so the result stops on the target instead
    // of reaching 12.
    EXPECT_EQ(Mathf::MoveTowards(9, 10, 3), 10);
    EXPECT_EQ(Mathf::MoveTowards(0, -10, 3), -3);
}

TEST(MathfTest, RoundingToInt) {
    struct Case {
        float f;
        int floor, ceil, round;
    };
    // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Floor and
    // ceil go by the number line, so -1.2 floors to -2, not -1.
    const std::vector<Case> cases = {
        {1.2f, 1, 2, 1}, {-1.2f, -2, -1, -1}, {2.5f, 2, 3, 2},
        {3.5f, 3, 4, 4}, {-2.5f, -3, -2, -2}, {4, 4, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        EXPECT_EQ(Mathf::FloorToInt(c.f), c.floor);
        EXPECT_EQ(Mathf::CeilToInt(c.f), c.ceil);
        EXPECT_EQ(Mathf::RoundToInt(c.f), c.round);
    }
}

// The allowed gap grows with the operands: 0.05 passes at 100000, yet 0.001 fails at 1. Next to
// zero the allowance is tiny, so even 1e-6 counts as different.
TEST(MathfTest, ApproximatelyScalesWithMagnitude) {
    EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_FALSE(Mathf::Approximately(1.0f, 1.001f));
    EXPECT_TRUE(Mathf::Approximately(100000.0f, 100000.05f));
    EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
    EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-6f));
}

struct DampCase {
    float start, target, smoothTime, maxSpeed, deltaTime;
};

const std::vector<DampCase> DAMP_CASES = {
    {0, 10, 0.3f, Mathf::Infinity, 1 / 60.0f},  // ordinary camera follow
    {10, -5, 0.1f, Mathf::Infinity, 1 / 30.0f}, // downwards, stiff
    {0, 10, 0.3f, 4.0f, 1 / 60.0f},             // speed-limited
    {0, 1, 0.05f, Mathf::Infinity, 0.5f},       // a long hitch frame on a stiff spring
    {3, 3, 0.2f, Mathf::Infinity, 1 / 60.0f},   // already there
};

TEST(MathfTest, SmoothDampConvergesWithoutOvershoot) {
    for (const DampCase& c : DAMP_CASES) {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " dt " << c.deltaTime);
        float value = c.start;
        float velocity = 0;
        // Multiplying by the direction lets the same two inequalities serve rising and falling
        // rows; for 10 to -5 it is -1 and flips both differences.
        float direction = Mathf::Sign(c.target - c.start);
        for (int frame = 0; frame < 600; ++frame) {
            // SmoothDamp updates velocity through the reference. It has to live across the loop,
            // because resetting it each frame would restart the spring from rest.
            float next = Mathf::SmoothDamp(value, c.target, velocity, c.smoothTime, c.maxSpeed, c.deltaTime);
            // Never past the target and never backwards.
            EXPECT_GE((c.target - next) * direction, 0.0f) << "frame " << frame;
            EXPECT_GE((next - value) * direction, -1e-6f) << "frame " << frame;
            // The limited row may move at most 4 / 60, about 0.067, in a frame. It needs at least
            // 10 / 4 = 2.5 seconds, or 150 frames, well inside the 600 played.
            EXPECT_LE(Mathf::Abs(next - value), c.maxSpeed * c.deltaTime + 1e-4f) << "frame " << frame;
            value = next;
        }
        EXPECT_NEAR(value, c.target, 1e-3f);
    }
}

// A paused frame must leave both position and velocity alone. Deriving a velocity from
// displacement over deltaTime would divide by zero here.
TEST(MathfTest, SmoothDampWithZeroDeltaTimeChangesNothing) {
    float velocity = 2.0f;
    EXPECT_EQ(Mathf::SmoothDamp(1.0f, 5.0f, velocity, 0.3f, Mathf::Infinity, 0.0f), 1.0f);
    EXPECT_EQ(velocity, 2.0f);
    Vector3 velocity3{1, 0, 0};
    EXPECT_EQ(Vector3::SmoothDamp({1, 2, 3}, {4, 5, 6}, velocity3, 0.3f, Mathf::Infinity, 0.0f),
              Vector3(1, 2, 3));
}

TEST(MathfTest, VectorSmoothDampApproachesAlongTheLineWithoutOvershoot) {
    const Vector3 start{0, 2, 0};
    const Vector3 target{6, 2, -8};
    // The second step, 0.4, is longer than the smooth time of 0.25, so a single frame covers much
    // of the way and puts the overshoot guard under strain.
    for (float dt : {1 / 60.0f, 0.4f}) {
        SCOPED_TRACE(dt);
        Vector3 value = start;
        Vector3 velocity;
        float lastDistance = Vector3::Distance(value, target);
        for (int frame = 0; frame < 600; ++frame) {
            value = Vector3::SmoothDamp(value, target, velocity, 0.25f, 20.0f, dt);
            float distance = Vector3::Distance(value, target);
            EXPECT_LE(distance, lastDistance + 1e-5f);
            // The dot product is positive while the value is short of the target, zero level with
            // it, and negative once it has gone past.
            EXPECT_GE(Vector3::Dot(target - start, target - value), -1e-5f)
                << "passed the target at " << frame;
            // The cross product is a horizontal normal to the line of travel. Projecting onto its
            // plane changes nothing while the path stays in the vertical plane through start and
            // target; sideways drift would be removed by the projection and show up as a
            // difference.
            EXPECT_TRUE(
                Near(Vector3::ProjectOnPlane(value - start, Vector3::Cross(target - start, Vector3::Up())),
                     value - start, 1e-3f));
            lastDistance = distance;
        }
        EXPECT_TRUE(Near(value, target, 1e-3f));
    }
}

} // namespace
} // namespace platform
