/*
 * Checks boxes, rays and planes against values worked out by hand. Bounds is built, grown and
 * queried for containment, closest points, overlap and ray hits; Ray and Plane normalise the
 * directions they are given, so the distances they yield are in world units. The ray tests return
 * a hit flag and write the distance to an argument.
 */
#include "tests/support/MathExpect.h"

#include <vector>

namespace platform {
namespace {

using testing_support::Near;

TEST(BoundsTest, ContainsIncludesTheFaces) {
    // The second argument is the full size, not the half size: 4 wide around x = 0 runs from -2 to
    // 2.
    Bounds box{{0, 1, 0}, {4, 2, 6}};
    EXPECT_EQ(box.Min(), Vector3(-2, 0, -3));
    EXPECT_EQ(box.Max(), Vector3(2, 2, 3));
    EXPECT_EQ(box.Size(), Vector3(4, 2, 6));
    EXPECT_EQ(box.extents, Vector3(2, 1, 3));
    EXPECT_TRUE(box.Contains({0, 1, 0}));
    EXPECT_TRUE(box.Contains({2, 2, 3}));
    EXPECT_TRUE(box.Contains({-2, 0, -3}));
    EXPECT_FALSE(box.Contains({2.01f, 1, 0}));
    EXPECT_FALSE(box.Contains({0, -0.01f, 0}));
    EXPECT_EQ(Bounds::FromMinMax({-2, 0, -3}, {2, 2, 3}), box);
}

TEST(BoundsTest, EncapsulateGrowsOnlyWhereNeeded) {
    Bounds box = Bounds::FromMinMax({0, 0, 0}, {1, 1, 1});
    // Each axis grows separately: x reaches up to 3, z down to -2, and y already covers 0.5.
    box.Encapsulate(Vector3{3, 0.5f, -2});
    EXPECT_EQ(box.Min(), Vector3(0, 0, -2));
    EXPECT_EQ(box.Max(), Vector3(3, 1, 1));
    box.Encapsulate(Vector3{1, 1, 0});
    EXPECT_EQ(box.Min(), Vector3(0, 0, -2));
    EXPECT_EQ(box.Max(), Vector3(3, 1, 1));
    box.Encapsulate(Bounds::FromMinMax({-1, 0.5f, 0}, {0.5f, 4, 0.5f}));
    EXPECT_EQ(box.Min(), Vector3(-1, 0, -2));
    EXPECT_EQ(box.Max(), Vector3(3, 4, 1));
    // Starting from a single point, as when fitting a box around a mesh.
    Bounds fit{{5, 5, 5}, Vector3::Zero()};
    // A box of zero size still counts as containing its point, so 5 stays as one end of each axis.
    fit.Encapsulate(Vector3{6, 4, 5});
    EXPECT_EQ(fit.Min(), Vector3(5, 4, 5));
    EXPECT_EQ(fit.Max(), Vector3(6, 5, 5));
}

// The closest point comes from clamping each coordinate to the box, so a point inside is its own
// closest point at distance 0. For (5, 0, 0) the squared distance is 4 * 4 = 16.
TEST(BoundsTest, ClosestPointAndDistance) {
    Bounds box = Bounds::FromMinMax({-1, -1, -1}, {1, 1, 1});
    struct Case {
        Vector3 p, closest;
    };
    const std::vector<Case> cases = {
        {{0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}}, {{5, 0, 0}, {1, 0, 0}}, {{5, 5, -5}, {1, 1, -1}},
        {{0, -3, 0.2f}, {0, -1, 0.2f}},       {{1, 1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(box.ClosestPoint(c.p), c.closest);
        EXPECT_NEAR(box.SqrDistance(c.p), (c.p - c.closest).SqrMagnitude(), 1e-5f);
    }
    // Sharing a single corner counts as touching; a gap on one axis is enough to separate the
    // boxes.
    EXPECT_TRUE(box.Intersects(Bounds::FromMinMax({1, 1, 1}, {2, 2, 2})));
    EXPECT_FALSE(box.Intersects(Bounds::FromMinMax({1.1f, 0, 0}, {2, 2, 2})));
}

// A ray that starts inside hits at distance 0. The diagonal one enters at (-1, -1, 0), which is 4
// along both x and y, hence 4 times the square root of 2.
TEST(BoundsTest, IntersectRay) {
    Bounds box = Bounds::FromMinMax({-1, -1, -1}, {1, 1, 1});
    struct Case {
        Ray ray;
        bool hit;
        float distance;
    };
    const std::vector<Case> cases = {
        {Ray({0, 0, -5}, {0, 0, 1}), true, 4},
        {Ray({0, 0, -5}, {0, 0, -1}), false, 0},
        {Ray({0, 3, -5}, {0, 0, 1}), false, 0},
        {Ray({0, 0, 0}, {1, 0, 0}), true, 0},
        {Ray({-5, -5, 0}, {1, 1, 0}), true, 4 * 1.41421356f},
        {Ray({0, 2, 0}, {1, 0, 0}), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ray.origin << " along " << c.ray.direction);
        float distance = -1;
        EXPECT_EQ(box.IntersectRay(c.ray, distance), c.hit);
        if (c.hit) {
            EXPECT_NEAR(distance, c.distance, 1e-4f);
        }
    }
}

TEST(RayTest, DirectionIsNormalised) {
    Ray ray{{1, 2, 3}, {0, 0, 10}};
    EXPECT_EQ(ray.direction, Vector3::Forward());
    EXPECT_EQ(ray.GetPoint(4), Vector3(1, 2, 7));
}

TEST(PlaneTest, RaycastAndSignedDistance) {
    // The ground at height 2, as when turning a tap into a point on the island.
    Plane ground{Vector3::Up() * 3, Vector3{0, 2, 0}};
    // The normal was given with length 3; without normalising, the distances below would be three
    // times too large.
    EXPECT_EQ(ground.normal, Vector3::Up());
    EXPECT_NEAR(ground.GetDistanceToPoint({5, 7, -1}), 5, 1e-5f);
    EXPECT_NEAR(ground.GetDistanceToPoint({0, 0, 0}), -2, 1e-5f);
    EXPECT_TRUE(Near(ground.ClosestPointOnPlane({3, 9, 4}), {3, 2, 4}));

    float enter = 0;
    Ray down{{4, 12, 4}, {0, -1, 1}};
    ASSERT_TRUE(ground.Raycast(down, enter));
    // Falling 10 from height 12 to 2 moves the ray 10 along z as well, from 4 to 14.
    EXPECT_TRUE(Near(down.GetPoint(enter), {4, 2, 14}, 1e-3f));

    EXPECT_FALSE(ground.Raycast(Ray({0, 5, 0}, {1, 0, 0}), enter)) << "parallel";
    // A miss still writes the distance: zero for a parallel ray, negative when the plane lies
    // behind the origin.
    EXPECT_EQ(enter, 0);
    EXPECT_FALSE(ground.Raycast(Ray({0, 5, 0}, {0, 1, 0}), enter)) << "pointing away";
    EXPECT_LT(enter, 0);

    // The order of the points decides the side: the cross product of the edges +z and +x is +y.
    Plane fromPoints{Vector3{0, 0, 0}, Vector3{0, 0, 1}, Vector3{1, 0, 0}};
    EXPECT_TRUE(Near(fromPoints.normal, Vector3::Up()));
    EXPECT_TRUE(fromPoints.Flipped().GetDistanceToPoint({0, 1, 0}) < 0);
}

} // namespace
} // namespace platform
