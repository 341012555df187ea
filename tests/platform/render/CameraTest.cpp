/*
 * Checks Camera's projections against positions worked out by hand from the camera's transform,
 * field of view and screen aspect. World points go through the viewport and screen conversions,
 * and screen points come back as rays or world points, so the two directions check each other. The
 * screen size is static state in Device that the projections read, so the fixture sets it before
 * each test and some tests change it midway. Other tests cover which camera Main picks and whether
 * extreme settings still give finite numbers.
 */
#include "platform/render/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;
using testing_support::Near;

namespace {

class CameraFixture : public ::testing::Test {
protected:
    Engine engine;

    // The size outlives a test, and two tests change it, so each one starts again from 300 x 600,
    // an aspect of 0.5.
    void SetUp() override { Device::SetScreenSize(300, 600); }

    // The default tag makes the camera a candidate for Camera::Main; pass another tag to test the
    // fallback.
    Camera* MakeCamera(Vector3 position, Vector3 euler, const char* tag = "MainCamera") {
        SceneObject* object = SceneObject::Create("Camera");
        object->tag = tag;
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetEulerAngles(euler);
        return object->AddComponent<Camera>();
    }
};

} // namespace

TEST_F(CameraFixture, WorldPointsLandWhereTheFrustumSaysInEveryPose) {
    struct Pose {
        Vector3 position, euler;
    };
    const Pose poses[] = {{{0, 0, 0}, {0, 0, 0}}, {{0, 12, -10}, {50, 0, 0}}, {{3, 5, 7}, {20, 135, 10}}};
    // (a, b) in [-1, 1] across the view, at depth d: lands on viewport (0.5 + a/2, 0.5 + b/2, d).
    struct Spot {
        float a, b, depth;
    };
    const Spot spots[] = {{0, 0, 10},        {1, 0, 10},         {0, 1, 10},
                          {-0.5f, -0.5f, 3}, {0.8f, -0.9f, 250}, {0, 0, 0.3f}};
    for (const Pose& pose : poses) {
        Camera* camera = MakeCamera(pose.position, pose.euler);
        camera->fieldOfView = 70;
        const Transform& t = camera->GetTransform();
        // The field of view is vertical, so half of 70 degrees gives the half height at depth 1,
        // about 0.70, and the aspect makes the half width about 0.35.
        float halfHeight = std::tan(35 * Mathf::Deg2Rad), halfWidth = halfHeight * 0.5f; // aspect 300/600
        for (const Spot& s : spots) {
            SCOPED_TRACE(testing::Message() << "pose " << &pose - poses << " spot " << s.a << "," << s.b);
            // The view widens in proportion to depth, hence the factor on both sideways offsets:
            // spot (1, 0) at depth 10 lies 3.5 units to the right and must land on viewport x = 1.
            Vector3 world = t.Position() + t.Forward() * s.depth + t.Right() * (s.a * halfWidth * s.depth) +
                            t.Up() * (s.b * halfHeight * s.depth);
            Vector3 viewport = camera->WorldToViewportPoint(world);
            // The tolerance grows with depth because float error does: 2e-4 up to depth 1, 0.05 at
            // depth 250.
            EXPECT_TRUE(Near(viewport, {0.5f + s.a * 0.5f, 0.5f + s.b * 0.5f, s.depth},
                             2e-4f * std::max(1.0f, s.depth)));
            Vector3 screen = camera->WorldToScreenPoint(world);
            EXPECT_TRUE(Near(screen, {viewport.x * 300, viewport.y * 600, s.depth},
                             0.05f * std::max(1.0f, s.depth / 10)));
            // The view matrix keeps +z forward: no flip.
            EXPECT_TRUE(Near(camera->WorldToCameraMatrix().MultiplyPoint3x4(world),
                             {s.a * halfWidth * s.depth, s.b * halfHeight * s.depth, s.depth},
                             1e-3f * std::max(1.0f, s.depth)));
        }
        // Destroy takes effect at the end of a frame, so one is run to remove this camera before
        // the next pose makes its own.
        Destroy(&camera->GetSceneObject());
        engine.RunFrame(0.016f);
    }
}

TEST_F(CameraFixture, ScreenRaysRoundTripThroughTheirPixels) {
    Camera* camera = MakeCamera({2, 9, -6}, {40, -20, 0});
    const Vector3 screenPoints[] = {{150, 300, 0}, {0, 0, 0}, {300, 600, 0}, {37, 512, 0}};
    for (const Vector3& sp : screenPoints) {
        SCOPED_TRACE(testing::Message() << sp.x << "," << sp.y);
        Ray ray = camera->ScreenPointToRay(sp);
        EXPECT_NEAR(ray.direction.Magnitude(), 1, 1e-5f);
        // The ray starts on the near plane and goes away from the camera.
        Vector3 toOrigin = ray.origin - camera->GetTransform().Position();
        // Measured along the forward axis, not as a length: a corner ray starts farther from the
        // camera than the near distance, yet still on the plane.
        EXPECT_NEAR(Vector3::Dot(toOrigin, camera->GetTransform().Forward()), camera->nearClipPlane, 1e-3f);
        EXPECT_GT(Vector3::Dot(ray.direction, camera->GetTransform().Forward()), 0.5f);
        // Every point along a ray must project back to the pixel it came from, near or far.
        for (float distance : {1.0f, 20.0f, 300.0f}) {
            Vector3 back = camera->WorldToScreenPoint(ray.GetPoint(distance));
            EXPECT_NEAR(back.x, sp.x, 0.02f);
            EXPECT_NEAR(back.y, sp.y, 0.02f);
        }
        // Here z is the depth along the camera's forward axis, not a distance along the ray.
        Vector3 world = camera->ScreenToWorldPoint({sp.x, sp.y, 15});
        EXPECT_TRUE(Near(camera->WorldToScreenPoint(world), {sp.x, sp.y, 15}, 0.02f));
    }
    Matrix4x4 product = camera->WorldToCameraMatrix() * camera->CameraToWorldMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(product.m[i], Matrix4x4::Identity().m[i], 1e-5f);
}

TEST_F(CameraFixture, OrthographicIgnoresDepthAndFollowsTheScreenAspect) {
    Camera* camera = MakeCamera({0, 0, -10}, {0, 0, 0});
    camera->orthographic = true;
    camera->orthographicSize = 4;
    for (float z : {1.0f, 50.0f}) {
        // The size is half the view's height, so y = 4 is the top edge; the 0.5 aspect makes the
        // half width 2, so x = -2 is the left edge. Depth is z + 10 because the camera stands at z
        // = -10.
        EXPECT_TRUE(Near(camera->WorldToViewportPoint({0, 4, z}), {0.5f, 1, z + 10}, 1e-4f));
        EXPECT_TRUE(Near(camera->WorldToViewportPoint({-2, -4, z}), {0, 0, z + 10}, 1e-4f));
    }
    // Even at the right edge the ray runs straight ahead, since orthographic rays are parallel.
    Ray ray = camera->ViewportPointToRay({1, 0.5f, 0});
    EXPECT_TRUE(Near(ray.direction, Vector3::Forward(), 1e-5f));
    Device::SetScreenSize(600, 600); // a wider screen shows more
    // With an aspect of 1 the half width becomes 4. No frame runs in between, so the new size must
    // count at once.
    EXPECT_TRUE(Near(camera->WorldToViewportPoint({4, 0, 0}), {1, 0.5f, 10}, 1e-4f));
}

TEST_F(CameraFixture, MainPrefersTheTaggedEnabledCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* plain = MakeCamera({}, {}, "Untagged");
    EXPECT_EQ(Camera::Main(), plain);
    Camera* tagged = MakeCamera({}, {}, "MainCamera");
    EXPECT_EQ(Camera::Main(), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), plain);
    // Enabled again first, so that the inactive object alone rules the tagged camera out.
    tagged->SetEnabled(true);
    tagged->GetSceneObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), plain);
    // Among untagged ones the first made wins; a destroyed camera is gone at once.
    Camera* second = MakeCamera({}, {}, "Untagged");
    EXPECT_EQ(Camera::Main(), plain);
    DestroyImmediate(&plain->GetSceneObject());
    EXPECT_EQ(Camera::Main(), second);
    tagged->GetSceneObject().SetActive(true);
    EXPECT_EQ(Camera::Main(), tagged);
}

TEST_F(CameraFixture, DegenerateSettingsGiveFiniteProjections) {
    Camera* camera = MakeCamera({}, {});
    camera->nearClipPlane = 0;
    camera->farClipPlane = -5;
    camera->fieldOfView = 0;
    // A zero field of view, a zero near plane and a far plane behind it could each lead to a
    // division by zero. Only finiteness is checked, so the values the camera falls back on stay
    // free to change.
    Vector3 v = camera->WorldToViewportPoint({0, 0, 5});
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    Ray ray = camera->ScreenPointToRay({10, 10, 0});
    EXPECT_TRUE(std::isfinite(ray.direction.x) && std::isfinite(ray.origin.z));
}

// A tall phone keeps the width the scene was framed for: the point on the edge of a 9:16 view stays on
// the edge, and the view grows in height instead. Wider screens are left as the field says.
TEST_F(CameraFixture, KeepingAnAspectsWidthWidensTheFieldOnlyOnNarrowerScreens) {
    Camera* camera = MakeCamera({0, 0, 0}, {0, 0, 0});
    camera->fieldOfView = 60;
    camera->keepWidthOfAspect = 9.0f / 16.0f;
    const float halfWidth = std::tan(30 * Mathf::Deg2Rad) * 9.0f / 16.0f; // at depth 1
    struct Case {
        int width, height;
        float edgeX; // where the kept width's right edge lands
        float topY;  // where the 60-degree field's top lands
    };
    // On 390 x 844 the aspect is about 0.462 against 0.5625, so the old top edge falls to about
    // 0.911. On 600 x 800 the kept width's edge lands at 0.5 + 0.5 * 0.5625 / 0.75 = 0.875.
    const Case cases[] = {
        {390, 844, 1.0f, 0.5f + 0.5f * (390.0f / 844.0f) / (9.0f / 16.0f)}, // narrower: width kept
        {540, 960, 1.0f, 1.0f},                                             // exactly 9:16
        {600, 800, 0.5f + 0.5f * (9.0f / 16.0f) / (600.0f / 800.0f), 1.0f}, // wider: field as set
    };
    // One camera serves all sizes, narrowest first, so a widening that stuck to it would fail the
    // later cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Device::SetScreenSize(c.width, c.height);
        const Vector3 edge = camera->WorldToViewportPoint({halfWidth, 0, 1});
        const Vector3 top = camera->WorldToViewportPoint({0, std::tan(30 * Mathf::Deg2Rad), 1});
        EXPECT_NEAR(edge.x, c.edgeX, 1e-4f);
        EXPECT_NEAR(top.y, c.topY, 1e-4f);
    }
}
