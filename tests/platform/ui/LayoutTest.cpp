/*
 * Checks how a canvas derives its scale factor from the screen size, and how RectTransform turns
 * anchors, pivot, position and size into a world rect. Parameterised fixtures run one body over
 * tables of worked cases; the plain tests build small hierarchies and read WorldRect after a
 * change. World rects are in canvas units counted from the lower left corner, not in pixels.
 * Expected values that depend on the screen are therefore read from the canvas only after the
 * screen size is set.
 */
#include "UiTestScene.h"

#include "platform/device/Device.h"

#include <cmath>

using namespace platform;
using uitest::ExpectRect;

namespace {

// One screen size in pixels with the results it must give. The fields depend on each other:
// canvasSize is the screen size divided by factor, as in 540 / 0.5 = 1080.
struct ScalerCase {
    int width, height;
    float factor;
    Vector2 canvasSize;
};

class CanvasScaler : public uitest::UiScene, public ::testing::WithParamInterface<ScalerCase> {};

TEST_P(CanvasScaler, MatchesWidthAndHeightHalfAndHalf) {
    const ScalerCase& c = GetParam();
    Device::SetScreenSize(c.width, c.height);
    EXPECT_NEAR(canvas->ScaleFactor(), c.factor, 1e-4f);
    EXPECT_NEAR(canvas->CanvasSize().x, c.canvasSize.x, 0.05f);
    EXPECT_NEAR(canvas->CanvasSize().y, c.canvasSize.y, 0.05f);
    // The screen's top-right corner is the canvas' top-right corner, and back.
    Vector2 corner = canvas->ScreenToCanvas({static_cast<float>(c.width), static_cast<float>(c.height)});
    EXPECT_NEAR(corner.x, c.canvasSize.x, 0.05f);
    EXPECT_NEAR(corner.y, c.canvasSize.y, 0.05f);
    Vector2 back = canvas->CanvasToScreen({100, 200});
    EXPECT_NEAR(back.x, 100 * c.factor, 1e-3f);
    EXPECT_NEAR(back.y, 200 * c.factor, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Screens, CanvasScaler,
                         ::testing::Values(ScalerCase{1080, 1920, 1.0f, {1080, 1920}},
                                           ScalerCase{540, 960, 0.5f, {1080, 1920}},
                                           ScalerCase{1440, 2560, 1.33333f, {1080, 1920}},
                                           // A taller phone: the canvas grows taller and a bit narrower.
                                           ScalerCase{1080, 2400, 1.11803f, {965.98f, 2146.63f}},
                                           // A landscape tablet.
                                           ScalerCase{2048, 1536, 1.23168f, {1662.77f, 1247.08f}}));

TEST(CanvasScalerFor, DegenerateSizesGiveOne) {
    // A zero in either size would make a ratio zero or undefined, and no usable canvas size could
    // be divided out of it; the result is exactly 1 instead.
    EXPECT_EQ(Canvas::ScaleFactorFor({0, 960}, {1080, 1920}, 0.5f), 1.0f);
    EXPECT_EQ(Canvas::ScaleFactorFor({540, 960}, {0, 0}, 0.5f), 1.0f);
    // Matching width only or height only.
    EXPECT_NEAR(Canvas::ScaleFactorFor({1080, 2400}, {1080, 1920}, 0), 1.0f, 1e-5f);
    // The last argument weighs the axes: 0 takes the width ratio 1080 / 1080, 1 takes the height
    // ratio 2400 / 1920 = 1.25.
    EXPECT_NEAR(Canvas::ScaleFactorFor({1080, 2400}, {1080, 1920}, 1), 1.25f, 1e-5f);
}

struct PlacementCase {
    // Serves as the object's name and as the test's name suffix, so it has to be unique and made
    // of letters, digits or underscores, as GoogleTest requires.
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect world;
};

class RectPlacement : public uitest::UiScene, public ::testing::WithParamInterface<PlacementCase> {};

// On the default screen the canvas is 1080 x 1920.
TEST_P(RectPlacement, UnderTheCanvas) {
    const PlacementCase& c = GetParam();
    auto& rect = *SceneObject::Create(c.name, &Root())->AddComponent<RectTransform>();
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.pivot = c.pivot;
    rect.SetAnchoredPosition(c.anchoredPosition);
    rect.SetSizeDelta(c.sizeDelta);
    // The size is the parent's size times the anchor span, plus sizeDelta. The pivot point is the
    // spot between the anchors that the pivot selects, plus anchoredPosition. For offCentrePivot
    // that is (540 + 40, 960 - 60) = (580, 900), and stepping back by pivot times size, (50, 300),
    // gives the corner (530, 600).
    ExpectRect(rect.WorldRect(), c.world);
    Vector2 pivotPoint = c.world.Min() + Vector2::Scale(c.world.Size(), c.pivot);
    EXPECT_NEAR(rect.WorldPosition().x, pivotPoint.x, 1e-3f);
    EXPECT_NEAR(rect.WorldPosition().y, pivotPoint.y, 1e-3f);
    // The local rect is the same size, placed around the pivot.
    ExpectRect(rect.Rect(),
               {-c.pivot.x * c.world.width, -c.pivot.y * c.world.height, c.world.width, c.world.height});
}

// On stretched anchors a negative sizeDelta is an inset: insetStretch is 1080 - 40 = 1040 wide,
// and the centred pivot splits the 40 into 20 per side.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectPlacement,
    ::testing::Values(
        PlacementCase{
            "centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, {490, 910, 100, 100}},
        PlacementCase{"lowerLeft", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}, {10, 20, 200, 50}},
        PlacementCase{"upperRight", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {970, 1870, 100, 40}},
        PlacementCase{"insetStretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20, 1040, 1880}},
        PlacementCase{"bottomBar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 200}, {0, 30, 1080, 200}},
        // Stretched across the middle half; the pivot picks the reference point between the anchors.
        PlacementCase{
            "middleBand", {0.25f, 0.5f}, {0.75f, 0.5f}, {0, 1}, {0, 0}, {0, 100}, {270, 860, 540, 100}},
        PlacementCase{"offCentrePivot",
                      {0.5f, 0.5f},
                      {0.5f, 0.5f},
                      {0.25f, 0.75f},
                      {40, -60},
                      {200, 400},
                      {530, 600, 200, 400}}),
    [](const auto& info) { return std::string(info.param.name); });

class RectLayout : public uitest::UiScene {};

TEST_F(RectLayout, NestedRectsPlaceInTheirParent) {
    SceneObject* panel = Box("panel", nullptr, {100, 200, 400, 300});
    auto& corner = *SceneObject::Create("corner", &panel->GetTransform())->AddComponent<RectTransform>();
    corner.anchorMin = corner.anchorMax = {1, 1};
    corner.SetAnchoredPosition({-50, -50});
    corner.SetSizeDelta({20, 20});
    ExpectRect(corner.WorldRect(), {440, 440, 20, 20});
    EXPECT_EQ(corner.ParentRect(), panel->GetComponent<RectTransform>());

    auto& fill = *SceneObject::Create("fill", &panel->GetTransform())->AddComponent<RectTransform>();
    fill.Stretch();
    // Offsets run from the anchors to the rect's own corners, so the inset on the far side is
    // negative: the width is 400 - 10 - 10 = 380.
    fill.SetOffsetMin({10, 10});
    fill.SetOffsetMax({-10, -10});
    ExpectRect(fill.WorldRect(), {110, 210, 380, 280});

    // Moving the parent carries the children.
    panel->GetComponent<RectTransform>()->SetAnchoredPosition({0, 0});
    ExpectRect(corner.WorldRect(), {340, 240, 20, 20});
    ExpectRect(fill.WorldRect(), {10, 10, 380, 280});
}

TEST_F(RectLayout, ParentScaleMultipliesDownTheTree) {
    auto& panel = *SceneObject::Create("panel", &Root())->AddComponent<RectTransform>();
    panel.SetSizeDelta({400, 300});
    panel.GetTransform().SetLocalScale({2, 2, 1});
    ExpectRect(panel.WorldRect(), {140, 660, 800, 600}); // scaled around its centre

    auto& child = *SceneObject::Create("child", &panel.GetTransform())->AddComponent<RectTransform>();
    child.anchorMin = child.anchorMax = child.pivot = {0, 0};
    child.SetAnchoredPosition({10, 10});
    child.SetSizeDelta({50, 50});
    // Placed 10 units in from the panel's corner at the panel's scale, drawn at it too.
    ExpectRect(child.WorldRect(), {160, 680, 100, 100});
    // The child shrinks around its own pivot, its lower left corner, so that corner stays at (160,
    // 680) while the world scale becomes 2 x 0.5 = 1.
    child.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(child.WorldRect(), {160, 680, 50, 50});
    EXPECT_NEAR(child.WorldScale().x, 1.0f, 1e-6f);

    // An object without a rect in between adds its scale and nothing else.
    SceneObject* group = SceneObject::Create("group", &panel.GetTransform());
    group->GetTransform().SetLocalPosition({999, 999, 0});
    group->GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    // Passing false keeps the child's local values, so its anchored position is still (10, 10)
    // under the new parent.
    child.GetTransform().SetParent(&group->GetTransform(), false);
    child.GetTransform().SetLocalScale({1, 1, 1});
    // The panel's centre (540, 960) plus (-200 + 10, -150 + 10) at scale 2 x 0.5.
    ExpectRect(child.WorldRect(), {350, 820, 50, 50});
}

TEST_F(RectLayout, SetWorldPositionUndoesParentScale) {
    auto& panel = *SceneObject::Create("panel", &Root())->AddComponent<RectTransform>();
    panel.SetSizeDelta({400, 300});
    panel.GetTransform().SetLocalScale({2, 3, 1});
    auto& child = *SceneObject::Create("child", &panel.GetTransform())->AddComponent<RectTransform>();
    child.anchorMin = {0, 0};
    child.anchorMax = {1, 0};
    child.SetSizeDelta({0, 40});
    // The world position is turned into an anchored one by subtracting the anchors' reference
    // point and dividing by the parent's scale on each axis. Vertically the reference is the
    // panel's bottom edge, 960 - 150 x 3 = 510, so y becomes (700 - 510) / 3 = 63.33.
    child.SetWorldPosition({300, 700});
    EXPECT_NEAR(child.WorldPosition().x, 300, 1e-3f);
    EXPECT_NEAR(child.WorldPosition().y, 700, 1e-3f);
    // Horizontally the anchors' reference point is the panel's centre: (300 - 540) / 2.
    EXPECT_NEAR(child.AnchoredPosition().x, -120, 1e-3f);

    // A parent scaled to nothing cannot be placed in: the position stays and the log says why.
    LogCapture capture;
    // One zero axis is enough to refuse the whole move, including y, where the scale is still 1.
    panel.GetTransform().SetLocalScale({0, 1, 1});
    Vector2 before = child.AnchoredPosition();
    child.SetWorldPosition({10, 10});
    EXPECT_EQ(child.AnchoredPosition(), before);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "scaled to zero"));
}

TEST_F(RectLayout, CanvasRectFollowsTheScreen) {
    auto& full = *SceneObject::Create("full", &Root())->AddComponent<RectTransform>();
    full.Stretch();
    auto& badge = *SceneObject::Create("badge", &Root())->AddComponent<RectTransform>();
    badge.anchorMin = badge.anchorMax = badge.pivot = {1, 1};
    badge.SetSizeDelta({100, 100});

    Device::SetScreenSize(1080, 2400);
    Vector2 size = canvas->CanvasSize();
    ExpectRect(full.WorldRect(), {0, 0, size.x, size.y});
    ExpectRect(badge.WorldRect(), {size.x - 100, size.y - 100, 100, 100});
    // At a factor of 1.118 the badge is about 112 pixels wide, from x = 968 to 1080, so 1079 is
    // inside and 900 is not.
    EXPECT_TRUE(badge.ContainsScreenPoint({1079, 2399}));
    EXPECT_FALSE(badge.ContainsScreenPoint({900, 2399}));

    // A rect on the canvas object itself covers the canvas and cannot be moved.
    auto& own = RectTransform::Ensure(canvas->GetSceneObject());
    ExpectRect(own.WorldRect(), {0, 0, size.x, size.y});
    EXPECT_EQ(badge.ParentRect(), &own);
    EXPECT_EQ(badge.GetCanvas(), canvas);
}

} // namespace
