// The hint overlay: where the hand and the text go for each kind of hint, how the hand moves (on
// unscaled time, so also while the game is paused), and how the overlay fades in and out.
#include "game/tutorial/TutorialPanel.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/device/Device.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using platform::RectTransform;
using platform::SceneObject;
using platform::Vector2;
using testing_support::Near;
using Dir = TutorialPanel::DragDir;

// The default 540 x 960 screen shows a 1080 x 1920 canvas. The hand is anchored at the lower-left
// corner, so its anchored position is a canvas point; the text is 100 x 50 at the canvas centre. The two
// buttons have their pivots on a corner, away from their middles.
class TutorialPanelTest : public testing::Test {
protected:
    // The fixed frame length turns times into whole frames: 0.25 s is 15 frames and 1.75 s is 105.
    // The tests choose moments at which the hand rests or a tween has ended, and use tolerances
    // where a value is still moving.
    static constexpr float FRAME = 1 / 60.0f;
    const Vector2 canvasSize{1080, 1920};
    const Vector2 centre{540, 960};

    void SetUp() override {
        platform::Log::SetEcho(false);
        engine.GetScene().BeginBatch();
        canvasObject = SceneObject::Create("Canvas");
        canvasObject->AddComponent<platform::Canvas>();
        platform::Transform& canvas = canvasObject->GetTransform();
        SceneObject* overlay = UiObject("TutorialPanel", canvas);
        overlay->GetComponent<RectTransform>()->Stretch();
        group = overlay->AddComponent<platform::CanvasGroup>();
        // The overlay starts invisible, so the first hint has a full fade ahead of it. Tests that
        // expect a hint to be refused rely on this value staying at 0.
        group->alpha = 0;
        panel = overlay->AddComponent<TutorialPanel>();
        SceneObject* handObject = UiObject("Hand", overlay->GetTransform());
        handObject->GetComponent<RectTransform>()->SetAnchors({0, 0}, {0, 0});
        panel->hand = handObject->AddComponent<platform::Image>();
        SceneObject* textObject = UiObject("Instruction", overlay->GetTransform());
        textRect = textObject->GetComponent<RectTransform>();
        textRect->SetSizeDelta({100, 50});
        // Set while the overlay is still being put together. It is the place hints without a text
        // position return to, and moving the text later in a test must not change that place.
        textRect->SetAnchoredPosition(defaultText);
        panel->instruction = textObject->AddComponent<platform::Text>();
        button = UiObject("Button", canvas)->GetComponent<RectTransform>();
        button->SetAnchoredPosition({-200, -500});
        // The pivot is the top left corner, so the middle of the 240 x 120 button lies 120 to the
        // right of it and 60 below. A hand placed on the pivot would miss by that much.
        button->pivot = {0, 1};
        button->SetSizeDelta({240, 120});
        otherButton = UiObject("Other", canvas)->GetComponent<RectTransform>();
        otherButton->SetAnchoredPosition({300, 400});
        otherButton->pivot = {1, 0};
        engine.GetScene().EndBatch();
        Frames(1);
    }
    void TearDown() override {
        // The time scale and the log echo are set through static calls, not on this fixture's
        // engine. A test that paused the game must not leave the next one paused.
        platform::Time::SetTimeScale(1);
        platform::Log::SetEcho(true);
    }

    static SceneObject* UiObject(const char* name, platform::Transform& parent) {
        SceneObject* object = SceneObject::Create(name, &parent);
        // Ensure gives the object its RectTransform before it is returned, so SetUp can use the
        // result of GetComponent without a null check.
        platform::RectTransform::Ensure(*object);
        return object;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine.RunFrame(FRAME);
    }
    // Rounded, not cut off: the division can come out just under a whole number in floating point,
    // and truncation would then lose a frame.
    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds / FRAME))); }

    // Read in world space, which on this canvas equals canvas points. The result therefore stays
    // comparable when a test changes the hand's anchors, while the anchored position would shift
    // with them.
    Vector2 HandPoint() const { return panel->hand->GetRectTransform()->WorldPosition(); }
    static Vector2 Middle(const RectTransform* rect) { return rect->WorldRect().Center(); }
    float HandAlpha() const { return panel->hand->color.a; }
    float HandScale() const { return panel->hand->GetTransform().LocalScale().x; }
    Vector2 TextPoint() const { return textRect->WorldPosition(); }
    std::string Shown() const { return panel->instruction->text; }

    platform::Engine engine;
    SceneObject* canvasObject = nullptr;
    TutorialPanel* panel = nullptr;
    platform::CanvasGroup* group = nullptr;
    RectTransform* textRect = nullptr;
    RectTransform* button = nullptr;
    RectTransform* otherButton = nullptr;
    const Vector2 defaultText{0, 500};
};

TEST_F(TutorialPanelTest, ATapHintOnAButtonPulsesTheHandThereEvenWhilePaused) {
    textRect->SetAnchoredPosition({10, 10}); // left there by an earlier hint
    // With the time scale at 0, a tween on scaled time would stay at its first value, so the
    // changes checked below prove that the hand runs on unscaled time.
    platform::Time::SetTimeScale(0);
    panel->StartTutorialTap(*button, "Tap the Button");

    EXPECT_TRUE(Near(HandPoint(), Middle(button), 1e-3f)) << "on the button's middle, not its pivot";
    EXPECT_TRUE(Near(Middle(button), button->WorldPosition() + Vector2{120, -60}, 1e-3f));
    EXPECT_EQ(Shown(), "TAP THE BUTTON");
    EXPECT_EQ(textRect->AnchoredPosition(), defaultText) << "a rect tap puts the text back in its place";
    // Read before a frame has run: the start call itself has to set the half transparent, enlarged
    // look, or the hand would flash in its previous state.
    EXPECT_FLOAT_EQ(HandAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(HandScale(), 1.3f);

    // Halfway through the first leg the exact values depend on the easing, so only ranges are
    // checked. The later checks fall on the ends of the half second legs: 0.5 s opaque, 1 s half
    // transparent, 1.5 s opaque again.
    Seconds(0.25f);
    EXPECT_GT(HandAlpha(), 0.6f);
    EXPECT_LT(HandAlpha(), 0.99f);
    EXPECT_LT(HandScale(), 1.25f);
    Seconds(0.25f);
    EXPECT_NEAR(HandAlpha(), 1, 0.02f) << "opaque and normal size after half a second";
    EXPECT_NEAR(HandScale(), 1, 0.02f);
    Seconds(0.5f);
    EXPECT_NEAR(HandAlpha(), 0.5f, 0.02f) << "and back: a yoyo";
    EXPECT_NEAR(HandScale(), 1.3f, 0.02f);
    Seconds(0.5f);
    EXPECT_NEAR(HandAlpha(), 1, 0.02f);
    EXPECT_TRUE(Near(HandPoint(), Middle(button), 1e-3f)) << "a tap hint never moves the hand";
}

TEST_F(TutorialPanelTest, EveryHintFadesTheOverlayInAndTheNextOneMovesTheHandWithoutAFadeOut) {
    panel->StartTutorialTap(*button, "first");
    Seconds(0.25f);
    const float halfWay = group->alpha;
    EXPECT_GT(halfWay, 0.1f);
    EXPECT_LT(halfWay, 0.99f);
    // Together with the first quarter this makes 0.55 s, just past the half second fade, so the
    // overlay must be fully opaque.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(group->alpha, 1);

    panel->StartTutorialTap(*otherButton, "second");
    // 40 frames are about 0.67 s, longer than a whole fade. Checking each of them catches a brief
    // dip that a single look at the end would miss.
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        ASSERT_FLOAT_EQ(group->alpha, 1) << "frame " << i;
    }
    EXPECT_TRUE(Near(HandPoint(), Middle(otherButton), 1e-3f));
    EXPECT_EQ(Shown(), "SECOND");
}

TEST_F(TutorialPanelTest, TheTextPulsesOnUnscaledTimeAndRestartsWithEachHint) {
    platform::Time::SetTimeScale(0);
    panel->StartTutorialTapViewport({0.5f, 0.5f}, "pulse");
    // The moment of the largest stretch depends on the punch curve, so a full second is sampled
    // frame by frame and the maximum kept.
    float largest = 1;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        largest = std::max(largest, panel->instruction->GetTransform().LocalScale().x);
    }
    EXPECT_GT(largest, 1.1f) << "punched by up to 0.2";
    Seconds(0.3f);
    panel->StartTutorialTapViewport({0.5f, 0.5f}, "again");
    // No frame runs between the start and this check, so the start call has to reset the scale
    // itself. Otherwise a text caught in the middle of a pulse could pass its stretched size on to
    // the new pulse.
    EXPECT_FLOAT_EQ(panel->instruction->GetTransform().LocalScale().x, 1) << "the new pulse starts at rest";
}

TEST_F(TutorialPanelTest, ViewportTapsAndTheirOffsets) {
    struct Case {
        const char* name;
        Vector2 textOffset;
        // False adds the offset to the hand's point, true takes it as the text's own place. With
        // the hand at (540, 960), {0.5, 0.3} is a fraction and adds (540, 576). In {2, 0.3} one
        // component reaches 1, so both count as canvas units and the sum is (542, 960.3). With
        // true, {0.25, 0.75} is simply (270, 1440).
        bool setAsTextPos;
        Vector2 text;
    };
    // Both components below 1 in magnitude: a fraction of the canvas; otherwise canvas units.
    const Case cases[] = {
        {"a fraction of the canvas", {0.5f, 0.3f}, false, {1030, 1536}}, // (1080, 1536), kept on the canvas
        {"canvas units", {2, 0.3f}, false, {542, 960.3f}},
        {"zero stays zero", {0, 0}, false, centre},
        {"as the text position", {0.25f, 0.75f}, true, {270, 1440}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->StartTutorialTapViewport({0.5f, 0.5f}, Vector2::Zero(), c.textOffset, "hint", c.setAsTextPos);
        EXPECT_TRUE(Near(HandPoint(), centre, 1e-3f));
        EXPECT_TRUE(Near(TextPoint(), c.text, 1e-2f));
    }

    // A point below the bottom edge hides the hand: a text-only hint.
    panel->StartTutorialTapViewport({0, -0.5f}, Vector2::Zero(), {0.5f, 0.6f}, "just text", true);
    // The viewport height of -0.5 becomes -0.5 * 1920 = -960, below the canvas. The text takes 0.6
    // * 1920 = 1152 from its own position, so it does not follow the hand out of sight.
    EXPECT_TRUE(Near(HandPoint(), {0, -960}, 1e-3f));
    EXPECT_TRUE(Near(TextPoint(), {540, 1152}, 1e-2f));

    // The short viewport forms: default place, or left alone unless setAsTextPos.
    textRect->SetAnchoredPosition({33, 44});
    panel->StartTutorialTapViewport({0.25f, 0.25f}, Vector2::Zero(), "stay", false);
    // This anchored position is not the default, so it tells a text that was left alone from one
    // that was sent home.
    EXPECT_EQ(textRect->AnchoredPosition(), Vector2(33, 44));
    EXPECT_TRUE(Near(HandPoint(), {270, 480}, 1e-3f));
    panel->StartTutorialTapViewport({0.25f, 0.25f}, "home");
    EXPECT_EQ(textRect->AnchoredPosition(), defaultText);
}

TEST_F(TutorialPanelTest, TheTextIsKeptOnTheCanvasAndClearOfTheBottom) {
    struct Case {
        const char* name;
        Vector2 wanted;
        Vector2 placed;
    };
    // The 100 x 50 text: x in [50, 1030], y in [225, 1895].
    const Case cases[] = {
        {"inside", {400, 800}, {400, 800}},
        {"too low", {540, 100}, {540, 225}},
        {"off the left", {-30, 900}, {50, 900}},
        {"off the top right", {2000, 5000}, {1030, 1895}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A zero text offset makes the drag start the wanted text position. The sides and the top
        // keep just half the text inside: 50 and 1080 - 50 = 1030 across, 1920 - 25 = 1895 at the
        // top. The bottom adds a margin of 200 to the half height, 25 + 200 = 225.
        panel->StartTutorialDrag(c.wanted, Dir::Up, Vector2::Zero(), "drag");
        EXPECT_TRUE(Near(TextPoint(), c.placed, 1e-2f));
    }

    // A text larger than the canvas cannot fit: it sticks to the lower bounds.
    textRect->SetSizeDelta({3000, 2500});
    panel->StartTutorialDrag(centre, Dir::Up, Vector2::Zero(), std::string(5000, 'w'));
    // The lower bounds are 1500 and 1250 + 200 = 1450, the upper ones 1080 - 1500 = -420 and 1920
    // - 1250 = 670. The ranges are reversed, so the lower bound has to win explicitly; std::clamp
    // is undefined when its low limit is above its high one.
    EXPECT_TRUE(Near(TextPoint(), {1500, 1450}, 1e-2f));
    Frames(2);
    // Upper case keeps the length, so 5000 characters must come out again: a long hint is not cut
    // short.
    EXPECT_EQ(panel->instruction->RenderedText().size(), 5000u);
}

TEST_F(TutorialPanelTest, ADirectionDragSlidesByAShareOfTheScreenAndBackEveryThreeSeconds) {
    platform::Time::SetTimeScale(0);
    const Vector2 start{300, 700};
    panel->StartTutorialDrag(start, Dir::Up, Vector2::Zero(), "swipe up", 0.25f);
    // The shift uses the canvas height: 0.25 * 1920 = 480, so the hand goes from y 700 to 1180.
    // Using the 960 pixels of the screen instead would give only half of that.
    const Vector2 end = start + Vector2{0, 0.25f * canvasSize.y}; // a quarter of what the player sees
    EXPECT_TRUE(Near(HandPoint(), start, 1e-3f));
    EXPECT_FLOAT_EQ(HandAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(HandScale(), 1.3f);

    // The fade in takes the first half second of a cycle. One second in, the hand is between the
    // ends; at 1.75 s it rests at the far end, and by 2 s it has faded back to half.
    Seconds(0.5f);
    EXPECT_NEAR(HandAlpha(), 1, 0.02f);
    EXPECT_NEAR(HandScale(), 1, 0.02f);
    Seconds(0.5f);
    EXPECT_GT(HandPoint().y, start.y + 100) << "on its way up";
    EXPECT_LT(HandPoint().y, end.y - 10);
    EXPECT_NEAR(HandPoint().x, start.x, 1e-3f);
    Seconds(0.75f); // 1.75 s
    EXPECT_TRUE(Near(HandPoint(), end, 1.0f));
    Seconds(0.25f); // 2 s
    EXPECT_NEAR(HandAlpha(), 0.5f, 0.02f);
    EXPECT_NEAR(HandScale(), 1.3f, 0.02f);
    // This is a quarter second into the second cycle, and the hand is still at its start. At 4.75
    // s it is again 1.75 s into a cycle, so the end point must repeat exactly one period of 3 s
    // later.
    Seconds(1.25f); // 3.25 s: the next cycle, fading in at the start
    EXPECT_TRUE(Near(HandPoint(), start, 1.0f));
    Seconds(1.5f); // 4.75 s
    EXPECT_TRUE(Near(HandPoint(), end, 1.0f));

    struct Case {
        Dir dir;
        Vector2 step; // at dragPower 0.5: half the canvas across or up
    };
    for (const Case& c :
         {Case{Dir::Right, {540, 0}}, Case{Dir::Down, {0, -960}}, Case{Dir::Left, {-540, 0}}}) {
        SCOPED_TRACE(static_cast<int>(c.dir));
        // Each direction replaces the drag that is still running, so the 1.75 s count from this
        // call. The hand is not kept on the canvas as the text is: a drag to the left ends at x =
        // 300 - 540 = -240.
        panel->StartTutorialDrag(start, c.dir, Vector2::Zero(), "swipe", 0.5f);
        Seconds(1.75f);
        EXPECT_TRUE(Near(HandPoint(), start + c.step, 1.0f));
    }
}

TEST_F(TutorialPanelTest, TheDragStartIsShiftedByTheHandsAnchors) {
    // Hand anchors at the canvas centre: its anchored position is the point minus half the canvas.
    panel->hand->GetRectTransform()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    panel->StartTutorialDrag(Vector2{700, 1000}, Dir::Right, Vector2::Zero(), "swipe");
    // The anchored position must be (160, 40), the part left after taking off the anchor point.
    // With the fixture's lower left anchors that point is zero, so the other tests would not
    // notice if the subtraction were missing.
    EXPECT_EQ(panel->hand->GetRectTransform()->AnchoredPosition(), Vector2(700 - 540, 1000 - 960));
    EXPECT_TRUE(Near(HandPoint(), {700, 1000}, 1e-3f));
}

TEST_F(TutorialPanelTest, ATwoPointDragFadesOutAtTheEndAndJumpsBack) {
    platform::Time::SetTimeScale(0);
    const Vector2 first{200, 400};
    const Vector2 last{800, 1500};
    panel->StartTutorialDrag(first, last, "drag it");
    EXPECT_EQ(textRect->AnchoredPosition(), defaultText);
    Seconds(1.75f);
    EXPECT_TRUE(Near(HandPoint(), last, 1.0f));
    // This drag has no visible way back, so its cycle is shorter than the direction drag's three
    // seconds. The hand must be invisible before it jumps, or the player would see it snap across
    // the screen. The jump falls between 2.05 s and 2.15 s.
    Seconds(0.3f); // 2.05 s: gone, on its way back
    EXPECT_NEAR(HandAlpha(), 0, 0.02f);
    Seconds(0.1f); // 2.15 s: the next cycle has begun at the start
    EXPECT_TRUE(Near(HandPoint(), first, 1.0f));
    // The new cycle starts about half opaque, as the first one did, not from the zero at which the
    // last one ended.
    EXPECT_GT(HandAlpha(), 0.45f);

    // With a text offset the text stands at that canvas point.
    panel->StartTutorialDragViewport({0.1f, 0.1f}, {0.9f, 0.9f}, {500, 1200}, "drag");
    // Both ends are scaled by the canvas: 0.1 gives (108, 192) and 0.9 gives (972, 1728). The text
    // offset has components above 1, so it is in canvas units.
    EXPECT_TRUE(Near(HandPoint(), {108, 192}, 1e-2f));
    EXPECT_TRUE(Near(TextPoint(), {500, 1200}, 1e-2f));
    Seconds(1.75f);
    EXPECT_TRUE(Near(HandPoint(), {972, 1728}, 1.0f));
    // Mixed forms: only the named end is a viewport point.
    panel->StartTutorialDragFirstViewport({0.5f, 0.5f}, {100, 100}, "drag");
    // Both parameters are plain Vector2, so only the method's name says which end is scaled.
    // Scaling the wrong one would be obvious: {100, 100} as a viewport point is x = 108000.
    EXPECT_TRUE(Near(HandPoint(), centre, 1e-2f));
    panel->StartTutorialDragSecondViewport({100, 100}, {0.5f, 0.5f}, "drag");
    EXPECT_TRUE(Near(HandPoint(), {100, 100}, 1e-2f));
    Seconds(1.75f);
    EXPECT_TRUE(Near(HandPoint(), centre, 1.0f));
}

TEST_F(TutorialPanelTest, ACircleHintTurnsAroundItsCentreUntilTheNextHint) {
    platform::Time::SetTimeScale(0);
    panel->StartTutorialCircle(nullptr, "circle", 90);
    EXPECT_TRUE(Near(HandPoint(), centre + Vector2{200, 0}, 1e-2f)) << "starts right of the canvas centre";
    EXPECT_FLOAT_EQ(HandAlpha(), 1);
    for (int i = 0; i < 120; ++i) {
        Frames(1);
        // Checked on every frame, because a hand that cut across the circle or drifted outwards
        // could still be near the right place at the end.
        ASSERT_NEAR(Vector2::Distance(HandPoint(), centre), 200, 0.05f) << "frame " << i;
    }
    // 2 s at 90 degrees a second, counter-clockwise: half a turn.
    EXPECT_TRUE(Near(HandPoint(), centre + Vector2{-200, 0}, 8));

    panel->StartTutorialCircle(otherButton, "around the button", -180);
    const Vector2 around = Middle(otherButton);
    Seconds(0.5f); // a quarter turn clockwise
    // A negative speed turns the other way: 0.5 s at -180 is -90 degrees, which takes the hand
    // from the right of the button to straight below it.
    EXPECT_TRUE(Near(HandPoint(), around + Vector2{0, -200}, 8));

    panel->StartTutorialTap(*button, "tap");
    const Vector2 tapped = HandPoint();
    // At the last speed a second would be half a turn, so a leftover circle tween could not go
    // unnoticed.
    Seconds(1);
    EXPECT_TRUE(Near(HandPoint(), tapped, 1e-3f)) << "the tap hint stopped the circling";

    // With a text offset: at the offset alone, or next to the rect.
    panel->StartTutorialCircle(Vector2{300, 600}, nullptr, "text", 90);
    EXPECT_TRUE(Near(TextPoint(), {300, 600}, 1e-2f));
    panel->StartTutorialCircle(Vector2{0, 300}, otherButton, "text", 90);
    EXPECT_TRUE(Near(TextPoint(), around + Vector2{0, 300}, 1e-2f));
}

TEST_F(TutorialPanelTest, EndTutorialFadesOutOnlyAFullyShownOverlayUnlessForced) {
    panel->StartTutorialTap(*button, "tap");
    Seconds(0.1f);
    // The result tells the caller whether a fade out began. A refusal must leave the running fade
    // in untouched, which is why the next wait brings the total to 0.55 s and expects full
    // opacity.
    EXPECT_FALSE(panel->EndTutorial()) << "still fading in";
    Seconds(0.45f);
    EXPECT_FLOAT_EQ(group->alpha, 1) << "the refused end changed nothing";

    EXPECT_TRUE(panel->EndTutorial());
    Seconds(0.25f);
    EXPECT_GT(group->alpha, 0.01f);
    EXPECT_LT(group->alpha, 0.99f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_TRUE(panel->GetSceneObject().ActiveSelf()) << "the overlay only fades";

    panel->StartTutorialTap(*button, "again");
    Seconds(0.1f);
    // Forced while the overlay is only partly visible, the very state in which the plain call was
    // refused. The fade then starts from that partial value and has to reach 0 within its half
    // second.
    EXPECT_TRUE(panel->EndTutorial(true));
    Seconds(0.55f);
    EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(TutorialPanelTest, AClosedHandComesBackWithTheNextHint) {
    panel->StartTutorialTap(*button, "tap");
    panel->CloseHand();
    Frames(1);
    // The hand is hidden by switching its object off, not through its colour. Animating alpha and
    // scale would not bring it back, so the next hint has to activate it again.
    EXPECT_FALSE(panel->hand->GetSceneObject().ActiveSelf());
    panel->StartTutorialTap(*otherButton, "tap again");
    EXPECT_TRUE(panel->hand->GetSceneObject().ActiveSelf());
    EXPECT_TRUE(Near(HandPoint(), Middle(otherButton), 1e-3f));
}

TEST_F(TutorialPanelTest, WorldObjectsArePlacedThroughTheGameCamera) {
    SceneObject* target = SceneObject::Create("Target");
    target->GetTransform().SetPosition({1, 2, 10});
    panel->StartTutorialTap(target->GetTransform(), "no camera");
    // The point is worked out before anything is shown. When that fails, neither the text nor the
    // fade may begin, or the player would see a hint that points nowhere.
    EXPECT_NE(Shown(), "NO CAMERA") << "without a camera nothing can be placed";
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0);

    // The camera appears only after a hint has failed, so the panel has to find it at the time of
    // the next hint and must not hold on to the earlier miss.
    auto* cam = SceneObject::Create("Camera")->AddComponent<platform::Camera>();
    const platform::Vector3 viewport = cam->WorldToViewportPoint(target->GetTransform().Position());
    const platform::Vector3 screen = cam->WorldToScreenPoint(target->GetTransform().Position());
    // Guards the test itself: with the target in the middle of the view, a hand that was simply
    // left at the canvas centre could pass.
    ASSERT_GT(viewport.x, 0.5f);

    panel->StartTutorialTap(target->GetTransform(), "tree");
    EXPECT_TRUE(Near(HandPoint(), Vector2::Scale({viewport.x, viewport.y}, canvasSize), 1e-2f));
    // A direction drag goes through the screen point: the same place on the canvas.
    const Vector2 onCanvas = Vector2::Scale({screen.x / 540, screen.y / 960}, canvasSize);
    EXPECT_TRUE(Near(onCanvas, Vector2::Scale({viewport.x, viewport.y}, canvasSize), 1e-2f));
    panel->StartTutorialDrag(target->GetTransform(), Dir::Up, "drag");
    EXPECT_TRUE(Near(HandPoint(), onCanvas, 1e-2f));
    panel->StartTutorialDrag(target->GetTransform(), Dir::Up, Vector2{0, 100}, "drag");
    // The offset of 100 is above 1, so it means canvas units. In the tap below, 0.1 is a fraction
    // and moves the text up by 0.1 * 1920 = 192.
    EXPECT_TRUE(Near(TextPoint(), onCanvas + Vector2{0, 100}, 1e-2f));
    // A tap with a text offset goes the viewport way: the text stands beside the object.
    panel->StartTutorialTap(target->GetTransform(), Vector2::Zero(), Vector2{0, 0.1f}, "tap");
    EXPECT_TRUE(Near(TextPoint(), Vector2::Scale({viewport.x, viewport.y + 0.1f}, canvasSize), 1e-2f));
}

TEST_F(TutorialPanelTest, OnEveryScreenTheHandLandsWhereThePlayerSeesItsTarget) {
    SceneObject* target = SceneObject::Create("Target");
    target->GetTransform().SetPosition({1, 2, 10});
    auto* cam = SceneObject::Create("Camera")->AddComponent<platform::Camera>();
    const platform::Canvas& canvas = *canvasObject->GetComponent<platform::Canvas>();
    platform::Time::SetTimeScale(0);

    struct Screen {
        int width, height;
    };
    // The canvas stays 1080 x 1920 on both screens, so a pixel is two canvas units on the first
    // and one on the second. Code that mixed up pixels and canvas units would pass on the larger
    // screen and fail on the smaller.
    for (const Screen screen : {Screen{540, 960}, Screen{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        platform::Device::SetScreenSize(screen.width, screen.height);
        ASSERT_TRUE(Near(canvas.CanvasSize(), canvasSize, 1e-3f));
        // Where the camera draws the target, taken to the canvas by the canvas' own scaler.
        const platform::Vector3 pixel = cam->WorldToScreenPoint(target->GetTransform().Position());
        const Vector2 seen = canvas.ScreenToCanvas({pixel.x, pixel.y});
        // The canvas centre is at x = 540, so this keeps the target clearly away from it on both
        // screens.
        ASSERT_GT(seen.x, 600);

        panel->StartTutorialTap(target->GetTransform(), "tap");
        EXPECT_TRUE(Near(HandPoint(), seen, 1e-2f)) << "through the viewport";
        panel->StartTutorialDrag(target->GetTransform(), Dir::Up, "drag", 0.25f);
        EXPECT_TRUE(Near(HandPoint(), seen, 1e-2f)) << "through the screen point";
        Seconds(1.75f);
        EXPECT_TRUE(Near(HandPoint(), seen + Vector2{0, canvasSize.y * 0.25f}, 1.0f))
            << "a quarter of the screen up";
        panel->StartTutorialDrag(*button, target->GetTransform(), "from the button to the target");
        EXPECT_TRUE(Near(HandPoint(), Middle(button), 1e-2f));
        // A two point drag is at its far end after 1.75 s. The start comes from a rect and the end
        // from the camera, so both conversions have to agree on the same canvas space.
        Seconds(1.75f);
        EXPECT_TRUE(Near(HandPoint(), seen, 1.0f));

        // Every rect point is the rect's middle.
        panel->StartTutorialTap(*otherButton, "tap");
        EXPECT_TRUE(Near(HandPoint(), Middle(otherButton), 1e-3f));
        panel->StartTutorialDrag(*otherButton, Dir::Left, "drag");
        EXPECT_TRUE(Near(HandPoint(), Middle(otherButton), 1e-3f));
        panel->StartTutorialDrag(*button, *otherButton, "drag");
        EXPECT_TRUE(Near(HandPoint(), Middle(button), 1e-3f));
        Seconds(1.75f);
        EXPECT_TRUE(Near(HandPoint(), Middle(otherButton), 1.0f));
        panel->StartTutorialCircle(button, "circle", 90);
        EXPECT_TRUE(Near(HandPoint(), Middle(button) + Vector2{TutorialPanel::CIRCLE_RADIUS, 0}, 1e-2f));
    }
}

TEST_F(TutorialPanelTest, AnOverlayWithoutItsPartsTakesEveryHintQuietly) {
    // The object has neither a hand, a text nor a canvas group, and it stands outside the canvas.
    // Each kind of hint has to check its parts before it starts a tween, and the frames run
    // afterwards would reach a tween that was started without its target.
    auto* bare = SceneObject::Create("Bare")->AddComponent<TutorialPanel>();
    Frames(1);
    bare->StartTutorialTap(*button, "tap");
    bare->StartTutorialTapViewport({0.5f, 0.5f}, Vector2::Zero(), {0.2f, 0.2f}, "tap", true);
    bare->StartTutorialDrag(*button, Dir::Left, "drag");
    bare->StartTutorialDrag(*button, *otherButton, "drag");
    bare->StartTutorialCircle(button, "circle");
    bare->CloseHand();
    Frames(3);
    EXPECT_FALSE(bare->EndTutorial()) << "no canvas group: never fully shown";
    EXPECT_TRUE(bare->EndTutorial(true));
    Frames(1);
}

} // namespace
