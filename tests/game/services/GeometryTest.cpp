// Ground-plane measures, the box clamp, layers over a tree, relative anchor points and the follower.
#include "game/services/RelativeAnchorPoint.h"
#include "game/services/SetLayerRecursively.h"
#include "game/services/TransformFollower.h"
#include "game/services/Vector3Extensions.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace platform;
using testing_support::Near;

namespace {

// --- Vector3Extensions --------------------------------------------------------------------------------

TEST(Vector3ExtensionsTest, GroundPlaneDistancesIgnoreHeight) {
    // The ground offset is (3, 4), which gives 5 and, squared, 25; the 7 units of height between
    // the points do not count.
    EXPECT_FLOAT_EQ(Vector3Extensions::DistanceXZ({0, 5, 0}, {3, -2, 4}), 5);
    EXPECT_FLOAT_EQ(Vector3Extensions::SqrDistanceXZ({0, 5, 0}, {3, -2, 4}), 25);
    EXPECT_FLOAT_EQ(Vector3Extensions::DistanceXZ({1, 0, 1}, {1, 100, 1}), 0);
    // The run test: a velocity's ground speed squared against zero.
    EXPECT_FLOAT_EQ(Vector3Extensions::SqrDistanceXZ({0.05f, -9, 0.05f}, Vector3::Zero()), 0.005f);
}

TEST(Vector3ExtensionsTest, ClampMagnitudeXZDropsTheHeightAndShortensOnlyLongVectors) {
    // (6, 8) is 10 long on the ground, so a limit of 5 halves it. A limit of 20 leaves it alone,
    // yet the height of 9 is dropped there too, and a vector that is all height becomes zero.
    EXPECT_TRUE(Near(Vector3Extensions::ClampMagnitudeXZ({6, 9, 8}, 5), {3, 0, 4}));
    EXPECT_TRUE(Near(Vector3Extensions::ClampMagnitudeXZ({6, 9, 8}, 20), {6, 0, 8}));
    EXPECT_TRUE(Near(Vector3Extensions::ClampMagnitudeXZ({0, 9, 0}, 1), {0, 0, 0}));
}

TEST(Vector3ExtensionsTest, LimitClampsEachAxisOnItsOwn) {
    struct Case {
        Vector2 value, min, max, expected;
    };
    // The rows with a minimum above the maximum pin down the order of the tests. With 200 and 150,
    // a value of 175 lies below the one and above the other and gives 150, so the maximum is
    // tested first. 150 itself is not above the maximum and gives 200.
    const Case cases[] = {
        {{50, 900}, {200, 200}, {880, 1720}, {200, 900}},
        {{1000, 2000}, {200, 200}, {880, 1720}, {880, 1720}},
        {{500, 100}, {200, 200}, {880, 1720}, {500, 200}},
        // A minimum above the maximum: above the maximum gives it, anything else gives the minimum.
        {{100, 0}, {200, 0}, {150, 10}, {200, 0}},
        {{175, 0}, {200, 0}, {150, 10}, {150, 0}},
        {{300, 0}, {200, 0}, {150, 10}, {150, 0}},
        {{150, 0}, {200, 0}, {150, 10}, {200, 0}},
        {{0, 5}, {0, 20}, {0, 10}, {0, 20}},
    };
    for (const Case& c : cases) {
        const Vector2 got = Vector3Extensions::Limit(c.value, c.min, c.max);
        // Exact comparison works because each axis of the result is one of the numbers passed in,
        // with no arithmetic on it.
        EXPECT_EQ(got, c.expected) << c.value.x << ", " << c.value.y;
    }
}

// --- scene helpers ------------------------------------------------------------------------------------

class SceneHelpers : public ::testing::Test {
protected:
    Engine engine;
    // The echo switch is shared by the whole program, so TearDown has to turn it on again for the
    // tests that follow.
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }
};

TEST_F(SceneHelpers, SetLayerRecursivelyReachesEveryDescendantInChildOrder) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject* a = SceneObject::Create("A", &root->GetTransform());
    SceneObject* a1 = SceneObject::Create("A1", &a->GetTransform());
    SceneObject* b = SceneObject::Create("B", &root->GetTransform());
    b->SetActive(false); // inactive objects are changed too
    SceneObject* outside = SceneObject::Create("Outside");
    // This object stands beside the root and not under it. It gets a layer of its own so that a
    // change reaching outside the tree would show.
    outside->SetLayer(3);

    SetLayerRecursively(*root, 8);
    for (SceneObject* o : {root, a, a1, b})
        EXPECT_EQ(o->Layer(), 8) << o->name;
    EXPECT_EQ(outside->Layer(), 3);
    // A call on an inner object works downward only: the parent keeps 8 while the grandchild
    // changes to 10.
    SetLayerRecursively(*a, 10);
    EXPECT_EQ(root->Layer(), 8);
    EXPECT_EQ(a1->Layer(), 10);
}

TEST_F(SceneHelpers, RelativeAnchorPointAddsTheCentreOfThePointsBoxSeenFromR) {
    SceneObject* canvasObject = SceneObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    RectTransform::Ensure(*canvasObject);
    // The anchors sit in the parent's lower left corner and the pivot in the rectangle's middle,
    // so an anchored position is simply where the centre lies on the canvas.
    auto place = [](SceneObject& o, Vector2 position, Vector2 size) -> RectTransform& {
        RectTransform& rect = RectTransform::Ensure(o);
        rect.SetAnchors({0, 0}, {0, 0});
        rect.pivot = {0.5f, 0.5f};
        rect.SetAnchoredPosition(position);
        rect.SetSizeDelta(size);
        return rect;
    };
    SceneObject* rObject = SceneObject::Create("R", &canvasObject->GetTransform());
    RectTransform& r = place(*rObject, {100, 100}, {50, 50});
    SceneObject* pointObject = SceneObject::Create("Point", &canvasObject->GetTransform());
    RectTransform& point = place(*pointObject, {300, 200}, {40, 40});

    // Point's centre is (200, 100) from R's pivot.
    EXPECT_TRUE(Near(RelativeAnchorPoint(r, point), Vector2{100, 100} + Vector2{200, 100}, 1e-3f));

    // A child widens the box: it now spans x 280..420, y 180..220, centred at (350, 200).
    SceneObject* child = SceneObject::Create("Tail", &pointObject->GetTransform());
    RectTransform& tail = RectTransform::Ensure(*child);
    // Tail is anchored to the middle of Point, so its centre lies at x 300 + 100 = 400 and it
    // covers 380 to 420. Together with Point's own 280 to 320 that makes the wider box.
    tail.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    tail.SetAnchoredPosition({100, 0});
    tail.SetSizeDelta({40, 40});
    EXPECT_TRUE(Near(RelativeAnchorPoint(r, point), Vector2{100, 100} + Vector2{250, 100}, 1e-3f));

    // Measured in R's own space: R's scale divides the offset.
    rObject->GetTransform().SetLocalScale({2, 2, 1});
    // Only the offset is halved, from (250, 100) to (125, 50). R's own anchored position is added
    // as it stands.
    EXPECT_TRUE(Near(RelativeAnchorPoint(r, point), Vector2{100, 100} + Vector2{125, 50}, 1e-3f));
}

TEST_F(SceneHelpers, AFollowerTakesOnlyTheChosenAxesOfItsTargetEveryFrame) {
    struct Case {
        bool x, y, z;
        Vector3 expected; // follower from (1, 2, 3), target at (10, 20, 30)
    };
    const Case cases[] = {{false, true, false, {1, 20, 3}},
                          {true, false, true, {10, 2, 30}},
                          {true, true, true, {10, 20, 30}},
                          {false, false, false, {1, 2, 3}}};
    for (const Case& c : cases) {
        SceneObject* target = SceneObject::Create("Target");
        target->GetTransform().SetPosition({10, 20, 30});
        SceneObject* object = SceneObject::Create("Shadow");
        object->GetTransform().SetPosition({1, 2, 3});
        // The turn is there to show that following copies position alone and leaves the rotation
        // as it was.
        object->GetTransform().SetRotation(Quaternion::Euler(0, 45, 0));
        auto* follower = object->AddComponent<TransformFollower>();
        follower->followTarget = &target->GetTransform();
        // The target and the axes are set before the first frame runs, so the follower has them
        // from its first update. A chosen axis takes the target's value outright, with no starting
        // offset kept.
        follower->xAxis = c.x;
        follower->yAxis = c.y;
        follower->zAxis = c.z;
        engine.RunFrame(1 / 60.0f);
        EXPECT_TRUE(Near(object->GetTransform().Position(), c.expected));
        EXPECT_TRUE(object->GetTransform().Rotation() == Quaternion::Euler(0, 45, 0));

        // It keeps following.
        target->GetTransform().SetPosition({-10, -20, -30});
        engine.RunFrame(1 / 60.0f);
        const Vector3 e = c.expected;
        // A chosen axis goes to the target's new value, while the others still hold the follower's
        // own starting value.
        EXPECT_TRUE(
            Near(object->GetTransform().Position(), {c.x ? -10 : e.x, c.y ? -20 : e.y, c.z ? -30 : e.z}));
    }
}

TEST_F(SceneHelpers, AFollowerWithoutATargetSaysSoOnceAndStaysPut) {
    LogCapture capture;
    SceneObject* object = SceneObject::Create("Lost");
    object->GetTransform().SetPosition({4, 5, 6});
    auto* follower = object->AddComponent<TransformFollower>();
    // An axis is chosen so that only the target is missing. Five frames follow, which would give
    // five errors if the follower complained in each of them.
    follower->yAxis = true;
    for (int i = 0; i < 5; ++i)
        engine.RunFrame(1 / 60.0f);
    ASSERT_EQ(capture.Count(LogLevel::Error), 1);
    EXPECT_EQ(capture.Entries()[0].message, "Please assign follow target to this");
    EXPECT_EQ(capture.Entries()[0].contextName, "Lost");
    EXPECT_TRUE(Near(object->GetTransform().Position(), {4, 5, 6}));
}

} // namespace
