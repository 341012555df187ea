/*
 * Runs the UI tweens against live components, stepping time by whole frames and reading the
 * components' values back. The first test starts five linear tweens together and samples them
 * halfway and after the end. The second checks that tweening one part of a value leaves the rest
 * alone, then destroys a target in mid-fade. Both finish by expecting no active tweens.
 */
#include "TweenFixture.h"

#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

using namespace platform;
using namespace tweentest;

namespace {
using UiTweenTest = TweenFixture;
}

TEST_F(UiTweenTest, RectsGroupsGraphicsAndSlidersReachTheirEnds) {
    SceneObject* panel = SceneObject::Create("panel");
    RectTransform& rect = RectTransform::Ensure(*panel);
    rect.SetAnchoredPosition({10, 10});
    rect.SetSizeDelta({100, 50});
    auto* group = panel->AddComponent<CanvasGroup>();
    auto* image = panel->AddComponent<Image>();
    image->color = Color::White();
    auto* slider = SceneObject::Create("slider")->AddComponent<Slider>();
    // The range has to reach past the tween's end value of 8.
    slider->maxValue = 10;
    int changes = 0;
    slider->onValueChanged.Add(Event<float>::Handler([&changes](float) { ++changes; }));

    Tween::AnchorPos(rect, {200, -40}, 0.5f).SetEase(Ease::Linear);
    Tween::Size(rect, {300, 150}, 0.5f).SetEase(Ease::Linear);
    Tween::Fade(*group, 0, 0.5f).SetEase(Ease::Linear);
    Tween::Color(*image, Color::Red(), 0.5f).SetEase(Ease::Linear);
    Tween::SliderValue(*slider, 8, 0.5f).SetEase(Ease::Linear);
    // Fifteen frames are half of 0.5 seconds, so linear easing gives plain midpoints: x is 10 +
    // 190 / 2 = 105 and y is 10 - 50 / 2 = -15.
    Frames(15);
    EXPECT_NEAR(rect.AnchoredPosition().x, 105, 1e-3f);
    EXPECT_NEAR(rect.AnchoredPosition().y, -15, 1e-3f);
    EXPECT_NEAR(rect.SizeDelta().x, 200, 1e-3f);
    EXPECT_NEAR(group->alpha, 0.5f, 1e-4f);
    EXPECT_NEAR(image->color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(slider->Value(), 4, 1e-3f);
    EXPECT_TRUE(Tween::IsTweening(rect));
    // This makes 31 frames in all, one more than the 30 steps the tweens take; the spare frame
    // must not raise another slider change.
    Frames(16);
    EXPECT_EQ(rect.AnchoredPosition(), Vector2(200, -40));
    EXPECT_EQ(rect.SizeDelta(), Vector2(300, 150));
    EXPECT_EQ(group->alpha, 0);
    EXPECT_EQ(image->color, Color::Red());
    EXPECT_EQ(slider->Value(), 8);
    EXPECT_EQ(changes, 30); // the slider's listeners hear every step
    EXPECT_EQ(Tween::ActiveCount(), 0u);
}

TEST_F(UiTweenTest, FadingAGraphicTouchesOnlyItsAlpha) {
    auto* image = SceneObject::Create("icon")->AddComponent<Image>();
    image->color = Color(0.2f, 0.4f, 0.6f, 1);
    RectTransform& rect = RectTransform::Ensure(image->GetSceneObject());
    Tween::Fade(*image, 0.25f, 0.5f);
    // Only y is driven, so x must still be 0 at the end.
    Tween::AnchorPosY(rect, 30, 0.5f);
    Frames(31);
    EXPECT_EQ(image->color, Color(0.2f, 0.4f, 0.6f, 0.25f));
    EXPECT_EQ(rect.AnchoredPosition(), Vector2(0, 30));
    // The tweens target their components: destroying the object ends them quietly.
    Tween::Fade(*image, 1, 1);
    Destroy(&image->GetSceneObject());
    Frames(70);
    EXPECT_EQ(Tween::ActiveCount(), 0u);
}
