// The random source: seedable and reproducible, with ranges and a disc that are what they say.
#include "CoreTestSupport.h"

#include "platform/core/Random.h"

#include <cmath>

using namespace platform;
using namespace coretest;

namespace {

// Tests the shared random source by seeding it at the start of each test and then checking either
// exact repetition or bounds and averages over many draws. All kinds of draw are mixed in one
// sequence, so a kind that ignored the seed would break the comparison. With fixed seeds the
// statistical checks give the same result on each run.
class RandomTest : public CoreTest {
protected:
    // A mix of every kind of draw, as the game makes them.
    std::vector<float> Draws(int count) {
        std::vector<float> out;
        for (int i = 0; i < count; ++i) {
            out.push_back(Random::Value());
            out.push_back(Random::Range(-3.0f, 8.0f));
            out.push_back(static_cast<float>(Random::Range(0, 10)));
            Vector2 p = Random::InsideUnitCircle();
            out.push_back(p.x);
            out.push_back(p.y);
        }
        return out;
    }
};

TEST_F(RandomTest, SameSeedGivesTheSameSequence) {
    Random::InitState(42);
    std::vector<float> first = Draws(200);
    Random::InitState(42);
    EXPECT_EQ(Draws(200), first);
    Random::InitState(43);
    EXPECT_NE(Draws(200), first);
}

TEST_F(RandomTest, RangesStayInsideTheirBounds) {
    Random::InitState(7);
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 20000; ++i) {
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        float f = Random::Range(-2.5f, 4.0f);
        ASSERT_GE(f, -2.5f);
        ASSERT_LT(f, 4.0f);
        int n = Random::Range(3, 8);
        ASSERT_GE(n, 3);
        ASSERT_LT(n, 8);
        ++seen[static_cast<size_t>(n - 3)];
    }
    // 20000 draws over the five integers 3 to 7 give about 4000 each, with a spread of about 57,
    // so 3000 leaves ample room.
    for (int count : seen)
        EXPECT_GT(count, 3000) << "every integer of the range comes up";
    // An empty or reversed range yields its lower bound, although the upper bound is otherwise
    // excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
}

TEST_F(RandomTest, InsideUnitCircleIsInsideAndEvenOverTheArea) {
    Random::InitState(2024);
    constexpr int SAMPLES = 100000;
    double sumSquaredRadius = 0, sumX = 0, sumY = 0;
    int quadrants[4] = {0, 0, 0, 0};
    for (int i = 0; i < SAMPLES; ++i) {
        Vector2 p = Random::InsideUnitCircle();
        double r2 = double(p.x) * p.x + double(p.y) * p.y;
        // The small margin allows for rounding of points on the rim.
        ASSERT_LE(r2, 1.0 + 1e-6);
        sumSquaredRadius += r2;
        sumX += p.x;
        sumY += p.y;
        // The signs of x and y form a two-bit index: a point with negative x and positive y counts
        // in quadrant 2.
        ++quadrants[(p.x >= 0 ? 1 : 0) + (p.y >= 0 ? 2 : 0)];
    }
    // Even over the area: the squared radius is uniform on [0, 1], so its mean is 1/2. The tolerances
    // are many standard errors wide.
    EXPECT_NEAR(sumSquaredRadius / SAMPLES, 0.5, 0.01);
    EXPECT_NEAR(sumX / SAMPLES, 0.0, 0.01);
    EXPECT_NEAR(sumY / SAMPLES, 0.0, 0.01);
    for (int q : quadrants)
        EXPECT_NEAR(q / double(SAMPLES), 0.25, 0.01);
}

TEST_F(RandomTest, OnUnitSphereIsOnTheSphere) {
    Random::InitState(5);
    Vector3 sum;
    for (int i = 0; i < 10000; ++i) {
        Vector3 p = Random::OnUnitSphere();
        ASSERT_NEAR(p.Magnitude(), 1.0f, 1e-4f);
        sum += p;
    }
    // The mean of 10000 independent even directions has a length of about 1 / sqrt(10000) = 0.01,
    // so 0.05 catches a lopsided source without being tight.
    EXPECT_LT((sum / 10000.0f).Magnitude(), 0.05f);
}

} // namespace
