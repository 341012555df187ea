/*
 * Checks slider values, group fades and image geometry on the headless canvas. The value rules are
 * tables whose rows set fields on fresh components and compare the results. Drag tests queue
 * pointer events and then run a frame before they read the slider. Drawing tests build the screen
 * draw list and, for turned images, pass it through the batcher to look at the final vertices.
 * Widget rects are in canvas units, while the draw list and the vertices are in screen pixels.
 */
#include "UiTestScene.h"

#include "platform/render/RenderFrame.h"
#include "platform/render/ScreenBatcher.h"
#include "platform/render/ScreenDrawList.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextLayout.h"
#include "platform/render/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace platform;
using uitest::ExpectRect;

namespace {

struct SliderCase {
    const char* name;
    float min, max;
    bool whole;
    float set;
    float expected;
};

// UiScene is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class SliderValues : public uitest::UiScene, public ::testing::WithParamInterface<SliderCase> {};

TEST_P(SliderValues, AreClampedAndRounded) {
    const SliderCase& c = GetParam();
    // This slider gets no fillRect, so setting a value has to work without one.
    auto* slider = SceneObject::Create("slider", &Root())->AddComponent<Slider>();
    slider->minValue = c.min;
    slider->maxValue = c.max;
    slider->wholeNumbers = c.whole;
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->Value(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SliderValues,
    ::testing::Values(SliderCase{"inside", 0, 10, false, 2.5f, 2.5f},
                      SliderCase{"above", 0, 10, false, 12, 10}, SliderCase{"below", 0, 10, false, -1, 0},
                      SliderCase{"roundsDown", 0, 10, true, 3.4f, 3},
                      SliderCase{"roundsUp", 0, 10, true, 3.6f, 4},
                      SliderCase{"wholeAndClamped", 0, 10, true, 99.7f, 10},
                      SliderCase{"wholeInsideFractionalRange", 0.5f, 4.5f, true, 0.6f, 1},
                      SliderCase{"noWholeNumberInRange", 0.2f, 0.8f, true, 0.5f, 0.5f},
                      SliderCase{"reversedRange", 10, 0, false, 12, 10},
                      SliderCase{"infinity", 0, 10, false, std::numeric_limits<float>::infinity(), 10}),
    [](const auto& info) { return std::string(info.param.name); });

// The track starts at x 100 and is 800 wide, so a fraction f of the range lies at x = 100 + 800 *
// f. Raised values are recorded in order in changes.
class SliderWidget : public uitest::UiScene {
protected:
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    std::vector<float> changes;

    void SetUp() override {
        // Must come first: it creates the canvas under which Box places the track.
        UiScene::SetUp();
        SceneObject* track = Box("track", nullptr, {100, 100, 800, 50});
        slider = track->AddComponent<Slider>();
        fill = &RectTransform::Ensure(*SceneObject::Create("fill", &track->GetTransform()));
        fill->Stretch();
        slider->fillRect = fill;
        slider->onValueChanged.Add(Event<float>::Handler([this](float v) { changes.push_back(v); }));
    }
};

TEST_F(SliderWidget, RaisesChangesOnlyWhenTheValueChanges) {
    slider->SetValue(0.5f);
    slider->SetValue(0.5f);
    slider->SetValue(7); // clamped to 1
    slider->SetValue(1);
    slider->SetValueWithoutNotify(0.25f);
    // Five calls raise two events. The repeated 0.5 is silent, 7 is reported as the clamped 1,
    // setting 1 again changes nothing, and the last call changes the value without telling anyone.
    EXPECT_EQ(changes, (std::vector<float>{0.5f, 1}));
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);

    // The capture has to exist before the call whose warning it should catch.
    LogCapture capture;
    // NaN compares false with everything, so an ordinary clamp cannot be relied on to stop it; the
    // old value has to stay.
    slider->SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(slider->Value(), 0.25f);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "NaN"));
}

TEST_F(SliderWidget, FillSpansTheValue) {
    slider->SetValue(0.25f);
    // A quarter of 800 is 200, measured from the left end at 100.
    ExpectRect(fill->WorldRect(), {100, 100, 200, 50});
    slider->direction = Slider::Direction::RightToLeft;
    // Direction is a plain field, so the fill is refreshed by hand here. It now hangs from the
    // right end: 900 - 200 = 700.
    slider->UpdateVisuals();
    ExpectRect(fill->WorldRect(), {700, 100, 200, 50});

    // A range changed through the fields reaches the value and the fill by the end of the frame.
    slider->direction = Slider::Direction::LeftToRight;
    slider->minValue = 0;
    slider->maxValue = 0.5f;
    slider->SetValue(0.5f);
    // The value stays 0.5 while the range grows to 0..2, so the fill drops from the full track to
    // a quarter.
    slider->maxValue = 2;
    Frame();
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.25f);
    ExpectRect(fill->WorldRect(), {100, 100, 200, 50});
}

TEST_F(SliderWidget, DraggingSetsTheValueWhenInteractable) {
    slider->maxValue = 8;
    slider->wholeNumbers = true;
    // (700 - 100) / 800 = 0.75, and 0.75 * 8 = 6.
    Down({700, 120}); // three quarters along
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 6);
    Move({180, 120}); // a tenth along: 0.8 rounds to 1
    // Both moves and the release wait in the queue for the same frame. They must be handled one by
    // one, or the 1 would be missing from changes. The point is left of the track, so the drag
    // also has to go on outside the rect.
    Move({50, 120});  // past the start
    Up({50, 120});
    Frame();
    EXPECT_FLOAT_EQ(slider->Value(), 0);
    EXPECT_EQ(changes, (std::vector<float>{6, 1, 0}));

    auto* group = slider->GetSceneObject().AddComponent<CanvasGroup>();
    group->interactable = false;
    // Were the group ignored, this tap would set 6 again.
    Tap({700, 120});
    EXPECT_FLOAT_EQ(slider->Value(), 0);
}

struct AlphaCase {
    const char* name;
    float outer, inner;
    bool innerIgnoresParents, outerEnabled;
    float expected;
};

class EffectiveAlpha : public uitest::UiScene, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(EffectiveAlpha, MultipliesTheGroupsAbove) {
    const AlphaCase& c = GetParam();
    SceneObject* outer = Box("outer", nullptr, {0, 0, 500, 500}, false);
    SceneObject* inner = Box("inner", &outer->GetTransform(), {0, 0, 500, 500}, false);
    // Only the leaf gets an Image, so the draw list can hold one image at most.
    SceneObject* leaf = Box("leaf", &inner->GetTransform(), {0, 0, 100, 100});
    auto* outerGroup = outer->AddComponent<CanvasGroup>();
    outerGroup->alpha = c.outer;
    outerGroup->SetEnabled(c.outerEnabled);
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    innerGroup->alpha = c.inner;
    innerGroup->ignoreParentGroups = c.innerIgnoresParents;
    EXPECT_NEAR(CanvasGroup::EffectiveAlpha(*leaf), c.expected, 1e-6f);
    auto* image = leaf->GetComponent<Image>();
    image->color = Color(1, 1, 1, 0.5f);
    // The image's own alpha multiplies the groups' result: for "both", 0.5 * 0.4 * 0.5 = 0.1.
    EXPECT_NEAR(image->DrawColor().a, c.expected * 0.5f, 1e-6f);
    // What is drawn carries the same fade, and a wholly faded image is not drawn at all.
    ScreenDrawList drawn;
    Ui().BuildScreenDrawList(drawn);
    if (c.expected == 0) {
        EXPECT_TRUE(drawn.images.empty());
    } else {
        ASSERT_EQ(drawn.images.size(), 1u);
        EXPECT_NEAR(drawn.images[0].color.a, c.expected * 0.5f, 1e-6f);
    }
}

// An alpha of 2 is limited to 1 before multiplying, so outOfRangeClamped gives 1 * 0.5 and not 1.
// A disabled group counts as absent, and ignoring the parents leaves the inner 0.4 alone.
INSTANTIATE_TEST_SUITE_P(Groups, EffectiveAlpha,
                         ::testing::Values(AlphaCase{"both", 0.5f, 0.4f, false, true, 0.2f},
                                           AlphaCase{"opaque", 1, 1, false, true, 1},
                                           AlphaCase{"hidden", 0, 1, false, true, 0},
                                           AlphaCase{"ignoresParents", 0.5f, 0.4f, true, true, 0.4f},
                                           AlphaCase{"outerDisabled", 0.5f, 0.4f, false, false, 0.4f},
                                           AlphaCase{"outOfRangeClamped", 2, 0.5f, false, true, 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

class ImageWidget : public uitest::UiScene {};

TEST_F(ImageWidget, PreserveAspectFitsTheSpriteInsideTheRect) {
    auto texture = std::make_shared<Texture>(200, 100);
    auto* image = Box("icon", nullptr, {0, 0, 100, 100})->GetComponent<Image>();
    image->sprite = std::make_shared<Sprite>("wide", texture);
    ExpectRect(image->DrawRect(), {0, 0, 100, 100});
    image->preserveAspect = true;
    // The 200 x 100 sprite is halved to fit the width, and the 50 units left over are split above
    // and below.
    ExpectRect(image->DrawRect(), {0, 25, 100, 50});
    image->sprite = std::make_shared<Sprite>("tall", texture, SpriteRect{0, 0, 50, 100});
    // The shape comes from the sprite's 50 x 100 part, not from the whole texture.
    ExpectRect(image->DrawRect(), {25, 0, 50, 100});

    image->SetNativeSize();
    // Native size resizes the rect itself, hence WorldRect here and not DrawRect.
    ExpectRect(image->WorldRect(), {0, 0, 50, 100});

    EXPECT_EQ(image->ClampedFill(), 1); // simple images are whole
    image->type = Image::Type::Filled;
    image->fillAmount = 1.5f;
    EXPECT_EQ(image->ClampedFill(), 1);
    image->fillAmount = -0.5f;
    EXPECT_EQ(image->ClampedFill(), 0);
    // NaN counts as empty.
    image->fillAmount = std::nanf("");
    EXPECT_EQ(image->ClampedFill(), 0);
}

// A marker turned in the screen's plane is drawn turned about its pivot; one turned a quarter is still
// drawn when only its swept corner is on screen.
TEST_F(ImageWidget, TurnedImagesAreDrawnTurnedAboutTheirPivot) {
    auto* image = Box("arrow", nullptr, {100, 100, 100, 20})->GetComponent<Image>();
    image->GetRectTransform()->pivot = {0, 0.5f};
    // The position places the pivot, now halfway up the left edge, so y 110 keeps the rect at
    // 100..120 as laid out.
    image->GetRectTransform()->SetAnchoredPosition({100, 110});
    image->GetTransform().SetRotation(Quaternion::AngleAxis(90, {0, 0, 1}));

    ScreenDrawList drawn;
    Ui().BuildScreenDrawList(drawn);
    ASSERT_EQ(drawn.images.size(), 1u);
    // The axis is the direction of the image's own x axis after the turn; a quarter turn points it
    // straight up.
    EXPECT_NEAR(drawn.images[0].axis.x, 0, 1e-5f);
    EXPECT_NEAR(drawn.images[0].axis.y, 1, 1e-5f);
    // x1 is still the upright right edge at canvas x 200, because the turn is carried apart from
    // the corners, by pivot and axis.
    const float scale = drawn.images[0].x1 / 200.0f; // canvas to pixels
    EXPECT_NEAR(drawn.images[0].pivot.x, 100 * scale, 1e-3f);
    EXPECT_NEAR(drawn.images[0].pivot.y, 110 * scale, 1e-3f);

    RenderFrame frame;
    frame.width = 1000;
    frame.height = 1000;
    ScreenBatcher batcher;
    batcher.Build(drawn, TextFaces{}, frame);
    // One quad as two triangles.
    ASSERT_EQ(frame.uiVertices.size(), 6u);
    // The far end of the arrow now points up from the pivot instead of right.
    float maxY = 0, maxX = 0;
    for (const QuadVertex& v : frame.uiVertices) {
        maxY = std::max(maxY, v.position.y);
        maxX = std::max(maxX, v.position.x);
    }
    // The length of 100 now runs up from the pivot at y 110, and half the height, 10, lies on
    // either side of x 100.
    EXPECT_NEAR(maxY, (110 + 100) * scale, 1e-2f);
    EXPECT_NEAR(maxX, (100 + 10) * scale, 1e-2f);

    // Upright it would lie wholly left of the screen; turned, it reaches in.
    ScreenDrawList edge;
    ScreenImage& turned = edge.AddImage();
    turned.x0 = -120, turned.y0 = 0, turned.x1 = -20, turned.y1 = 20;
    turned.color = Color::White();
    turned.pivot = {-20, 10};
    // A half turn about the right edge: the far end, 100 units away, lands at -20 + 100 = 80.
    turned.axis = {-1, 0};
    RenderFrame edgeFrame;
    edgeFrame.width = 1000;
    edgeFrame.height = 1000;
    batcher.Build(edge, TextFaces{}, edgeFrame);
    ASSERT_EQ(edgeFrame.uiVertices.size(), 6u);
    // Starts far below zero so that a quad left of the screen would show its real edge.
    float right = -1000;
    for (const QuadVertex& v : edgeFrame.uiVertices)
        right = std::max(right, v.position.x);
    EXPECT_NEAR(right, 80, 1e-3f);
}

} // namespace
