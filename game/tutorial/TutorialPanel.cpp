/*
 * Shows tutorial hints over the game: a caption and a hand that taps, slides or circles. The
 * public overloads turn scene objects, rects and viewport fractions into canvas points and lead
 * into a few that do the work. Those call OpenHint first, which clears the old animation and
 * brings up the caption, then place the hand and start its loop, held in seq or circleRoutine.
 * Overloads with a text position set it beforehand and turn the reset off, or OpenHint would undo
 * it. OnStart has to come first, since text and hand placement use the halfScreen and defTextPos
 * it stores.
 */
#include "game/tutorial/TutorialPanel.h"

#include "game/input/CameraManager.h"
#include "game/ui/UIManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Color.h"
#include "platform/math/Mathf.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using platform::Color;
using platform::RectTransform;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;

namespace {

constexpr Color HALF_WHITE{1, 1, 1, 0.5f};
constexpr Color CLEAR_WHITE{1, 1, 1, 0};
constexpr float BIG_HAND = 1.3f;
// In seconds. A slide cycle adds up fade in, slide, fade out and way back: 0.5 + 1 + 0.5 + 1 = 3
// for a direction drag, and 0.5 + 1 + 0.5 + 0.1 = 2.1 for a two-point drag.
constexpr float HAND_FADE = 0.5f;
constexpr float HAND_SLIDE = 1;
constexpr float HAND_JUMP_BACK = 0.1f;

// The middle of what the player sees, wherever the rect's pivot sits.
Vector2 RectPoint(const RectTransform& rect) {
    return rect.WorldRect().Center();
}

// The game camera; the main camera stands in while no camera manager runs.
platform::Camera* GameCamera() {
    if (OrvoTemplate::CameraManager::instance)
        if (platform::Camera* cam = OrvoTemplate::CameraManager::instance->cam.Get()) return cam;
    return platform::Camera::Main();
}

} // namespace

void TutorialPanel::OnStart() {
    // The caption's initial place, kept because SetTextPos moves it; OpenHint goes back to it on a
    // reset.
    if (const platform::Text* text = instruction.Get())
        if (const RectTransform* rect = text->GetRectTransform()) defTextPos = rect->AnchoredPosition();
    halfScreen = CanvasSize() * 0.5f;
}

// ---- where points come from ----

Vector2 TutorialPanel::CanvasSize() const {
    // The UI manager measures on its own start; before that, or without one, the overlay's own canvas
    // is the same measure.
    if (OrvoTemplate::UIManager::instance && OrvoTemplate::UIManager::instance->canvasSize != Vector2::Zero())
        return OrvoTemplate::UIManager::instance->canvasSize;
    // With neither source the size is zero, which puts every viewport or screen point at the
    // origin.
    const RectTransform* rect = GetComponent<RectTransform>();
    const platform::Canvas* canvas = rect ? rect->GetCanvas() : nullptr;
    return canvas ? canvas->CanvasSize() : Vector2::Zero();
}

// An anchored position counts from the rect's anchor, while hint points count from the canvas
// corner; the slides subtract this offset to get from one to the other. With both anchors at (0.5,
// 0.5) on a 1080 x 1920 canvas it is (540, 960), so the point (800, 960) becomes (260, 0).
Vector2 TutorialPanel::HandAnchorOffset() const {
    const platform::Image* image = hand.Get();
    const RectTransform* rect = image ? image->GetRectTransform() : nullptr;
    if (!rect) return Vector2::Zero();
    return Vector2::Scale(halfScreen * 2.0f, (rect->anchorMin + rect->anchorMax) * 0.5f);
}

// False means there is no camera and canvasPoint is untouched; callers then return before
// OpenHint, so the hint on screen stays as it is.
bool TutorialPanel::ViewportToCanvas(const Transform& target, Vector2& canvasPoint) const {
    const platform::Camera* cam = GameCamera();
    if (!cam) return false;
    const Vector3 viewport = cam->WorldToViewportPoint(target.Position());
    canvasPoint = FromViewport({viewport.x, viewport.y});
    return true;
}

// Reaches canvas units by way of pixels: on a 2160 x 3840 camera over a 1080 x 1920 canvas, pixel
// (540, 960) is a quarter of each side and gives (270, 480).
bool TutorialPanel::ScreenPoint(const Transform& target, Vector2& canvasPoint) const {
    const platform::Camera* cam = GameCamera();
    if (!cam) return false;
    const float width = static_cast<float>(cam->PixelWidth());
    const float height = static_cast<float>(cam->PixelHeight());
    if (width <= 0 || height <= 0) return false;
    // Pixels are not canvas units: the canvas is scaled to the screen.
    const Vector3 screen = cam->WorldToScreenPoint(target.Position());
    canvasPoint = Vector2::Scale({screen.x / width, screen.y / height}, CanvasSize());
    return true;
}

Vector2 TutorialPanel::FromViewport(Vector2 viewport) const {
    return Vector2::Scale(viewport, CanvasSize());
}

// Offsets come as canvas units or as viewport fractions, told apart by size: with both parts below
// 1 it is a fraction. On a 1080 x 1920 canvas (0.1, 0.2) becomes (108, 384), while (0.5, 40)
// passes unchanged. A canvas offset under one unit on both axes therefore cannot be given.
Vector2 TutorialPanel::ViewportOffset(Vector2 offset) const {
    const bool fraction =
        offset.SqrMagnitude() >= 1e-10f && std::fabs(offset.x) < 1 && std::fabs(offset.y) < 1;
    return fraction ? FromViewport(offset) : offset;
}

// ---- tap ----

void TutorialPanel::StartTutorialTap(const Transform& tapTransform, const std::string& tutorialS) {
    StartTutorialTap(tapTransform, Vector2::Zero(), tutorialS);
}

void TutorialPanel::StartTutorialTap(const Transform& tapTransform, Vector2 offset,
                                     const std::string& tutorialS) {
    Vector2 point;
    if (!ViewportToCanvas(tapTransform, point)) return;
    // The last argument leaves the caption where the previous hint put it; the rect overloads
    // without a text offset ask for its default place instead.
    StartTutorialTap(point, offset, tutorialS, false);
}

void TutorialPanel::StartTutorialTap(const Transform& tapTransform, Vector2 offset, Vector2 textOffset,
                                     const std::string& tutorialS) {
    const platform::Camera* cam = GameCamera();
    if (!cam) return;
    const Vector3 viewport = cam->WorldToViewportPoint(tapTransform.Position());
    // Going through the viewport overload lets both offsets be given as fractions, which
    // ViewportOffset resolves.
    StartTutorialTapViewport({viewport.x, viewport.y}, offset, textOffset, tutorialS, false);
}

void TutorialPanel::StartTutorialTap(const RectTransform& tapTransform, const std::string& tutorialS) {
    StartTutorialTap(RectPoint(tapTransform), Vector2::Zero(), tutorialS, true);
}

void TutorialPanel::StartTutorialTap(const RectTransform& tapTransform, Vector2 offset,
                                     const std::string& tutorialS) {
    StartTutorialTap(RectPoint(tapTransform), offset, tutorialS, true);
}

void TutorialPanel::StartTutorialTap(const RectTransform& tapTransform, Vector2 offset, Vector2 textOffset,
                                     const std::string& tutorialS, bool setAsTextPos) {
    StartTutorialTap(RectPoint(tapTransform), offset, textOffset, tutorialS, setAsTextPos);
}

void TutorialPanel::StartTutorialTapViewport(Vector2 pos, const std::string& tutS) {
    StartTutorialTap(FromViewport(pos), Vector2::Zero(), tutS, true);
}

// The flag arrives as resetTextPos in the final overload: true puts the caption at its default
// place. The offset is taken as canvas units, without the fraction test of the overload below.
void TutorialPanel::StartTutorialTapViewport(Vector2 pos, Vector2 offset, const std::string& tutS,
                                             bool setAsTextPos) {
    StartTutorialTap(FromViewport(pos), offset, tutS, setAsTextPos);
}

void TutorialPanel::StartTutorialTapViewport(Vector2 pos, Vector2 offset, Vector2 textOffset,
                                             const std::string& tutS, bool setAsTextPos) {
    StartTutorialTap(FromViewport(pos), ViewportOffset(offset), ViewportOffset(textOffset), tutS,
                     setAsTextPos);
}

void TutorialPanel::StartTutorialTap(Vector2 pos, Vector2 offset, Vector2 textOffset, const std::string& tutS,
                                     bool setAsTextPos) {
    // The flag decides what textOffset means: with pos (300, 400) and textOffset (0, 150) the
    // caption goes to (300, 550), or with the flag set to (0, 150) itself, before SetTextPos
    // clamps it.
    SetTextPos(setAsTextPos ? textOffset : pos + textOffset);
    StartTutorialTap(pos, offset, tutS, false);
}

void TutorialPanel::StartTutorialTap(Vector2 pos, Vector2 offset, const std::string& tutS,
                                     bool resetTextPos) {
    OpenHint(tutS, resetTextPos, true);
    platform::Image* image = hand.Get();
    if (!image) return;
    Transform& handTransform = image->GetTransform();
    // A tap is placed by world position, so the anchor offset that the slides subtract plays no
    // part here.
    if (RectTransform* rect = image->GetRectTransform()) rect->SetWorldPosition(pos + offset);
    // The tweens are given only their end values, so the faint, large start has to be set
    // directly.
    image->color = HALF_WHITE;
    handTransform.SetLocalScale(Vector3::One() * BIG_HAND);
    // Large and faint to normal and opaque, and back.
    seq = platform::Tween::Sequence()
              .Append(platform::Tween::Color(*image, Color::White(), HAND_FADE))
              .Join(platform::Tween::Scale(handTransform, 1, HAND_FADE))
              .SetLoops(-1, platform::LoopType::Yoyo)
              .SetUpdate(true);
}

// ---- direction drag ----

void TutorialPanel::StartTutorialDrag(const Transform& pivot, DragDir dir, const std::string& tutorialS,
                                      float dragPower) {
    Vector2 point;
    if (!ScreenPoint(pivot, point)) return;
    StartTutorialDrag(point, dir, tutorialS, dragPower, true);
}

void TutorialPanel::StartTutorialDrag(const Transform& pivot, DragDir dir, Vector2 textOffset,
                                      const std::string& tutorialS, float dragPower) {
    Vector2 point;
    if (!ScreenPoint(pivot, point)) return;
    StartTutorialDrag(point, dir, textOffset, tutorialS, dragPower);
}

void TutorialPanel::StartTutorialDrag(const RectTransform& pivot, DragDir dir, const std::string& tutorialS,
                                      float dragPower) {
    StartTutorialDrag(RectPoint(pivot), dir, tutorialS, dragPower, true);
}

void TutorialPanel::StartTutorialDrag(const RectTransform& pivot, DragDir dir, Vector2 textOffset,
                                      const std::string& tutorialS, float dragPower) {
    StartTutorialDrag(RectPoint(pivot), dir, textOffset, tutorialS, dragPower);
}

void TutorialPanel::StartTutorialDrag(Vector2 pivot, DragDir dir, Vector2 textOffset,
                                      const std::string& tutorialS, float dragPower) {
    // Here textOffset counts from the pivot; the two-point drag takes it as a position of its own.
    SetTextPos(pivot + textOffset);
    StartTutorialDrag(pivot, dir, tutorialS, dragPower, false);
}

void TutorialPanel::StartTutorialDragViewport(Vector2 pivot, DragDir dir, const std::string& tutorialS,
                                              float dragPower) {
    StartTutorialDrag(FromViewport(pivot), dir, tutorialS, dragPower, true);
}

void TutorialPanel::StartTutorialDragViewport(Vector2 pivot, DragDir dir, Vector2 textOffset,
                                              const std::string& tutorialS, float dragPower) {
    StartTutorialDrag(FromViewport(pivot), dir, textOffset, tutorialS, dragPower);
}

void TutorialPanel::StartTutorialDrag(Vector2 pivot, DragDir dir, const std::string& tutorialS,
                                      float dragPower, bool resetTextPos) {
    OpenHint(tutorialS, resetTextPos, true);
    platform::Image* image = hand.Get();
    RectTransform* rect = image ? image->GetRectTransform() : nullptr;
    if (!rect) return;
    const Vector2 start = pivot - HandAnchorOffset();
    rect->SetAnchoredPosition(start);
    // A share of the screen, which the canvas covers exactly.
    const Vector2 canvas = CanvasSize();
    // A dragPower of 0.25 on a canvas 1920 high moves the hand 480 units.
    const float height = dragPower * canvas.y;
    const float width = dragPower * canvas.x;
    // A value outside the four directions leaves the end at the start, and the hand then pulses in
    // place.
    Vector2 end = start;
    switch (dir) {
    case DragDir::Up:
        end.y += height;
        break;
    case DragDir::Down:
        end.y -= height;
        break;
    case DragDir::Right:
        end.x += width;
        break;
    case DragDir::Left:
        end.x -= width;
        break;
    }
    PlaySlide(*image, *rect, start, end, HALF_WHITE, HAND_SLIDE);
}

// ---- two-point drag ----

void TutorialPanel::StartTutorialDrag(const Transform& first, const Transform& last,
                                      const std::string& tutorialS) {
    Vector2 from, to;
    // Both ends are resolved before anything changes, so one failure leaves the running hint
    // alone.
    if (!ViewportToCanvas(first, from) || !ViewportToCanvas(last, to)) return;
    StartTutorialDrag(from, to, tutorialS, true);
}

void TutorialPanel::StartTutorialDrag(const Transform& first, const Transform& last, Vector2 textOffset,
                                      const std::string& tutorialS) {
    Vector2 from, to;
    if (!ViewportToCanvas(first, from) || !ViewportToCanvas(last, to)) return;
    StartTutorialDrag(from, to, textOffset, tutorialS);
}

void TutorialPanel::StartTutorialDrag(const Transform& first, const RectTransform& last,
                                      const std::string& tutorialS) {
    Vector2 from;
    if (!ViewportToCanvas(first, from)) return;
    StartTutorialDrag(from, RectPoint(last), tutorialS, true);
}

void TutorialPanel::StartTutorialDrag(const Transform& first, const RectTransform& last, Vector2 textOffset,
                                      const std::string& tutorialS) {
    Vector2 from;
    if (!ViewportToCanvas(first, from)) return;
    StartTutorialDrag(from, RectPoint(last), textOffset, tutorialS);
}

void TutorialPanel::StartTutorialDrag(const RectTransform& first, const Transform& last,
                                      const std::string& tutorialS) {
    Vector2 to;
    if (!ScreenPoint(last, to)) return;
    StartTutorialDrag(RectPoint(first), to, tutorialS, true);
}

void TutorialPanel::StartTutorialDrag(const RectTransform& first, const Transform& last, Vector2 textOffset,
                                      const std::string& tutorialS) {
    Vector2 to;
    if (!ScreenPoint(last, to)) return;
    StartTutorialDrag(RectPoint(first), to, textOffset, tutorialS);
}

void TutorialPanel::StartTutorialDrag(const RectTransform& first, const RectTransform& last,
                                      const std::string& tutorialS) {
    StartTutorialDrag(RectPoint(first), RectPoint(last), tutorialS, true);
}

void TutorialPanel::StartTutorialDrag(const RectTransform& first, const RectTransform& last,
                                      Vector2 textOffset, const std::string& tutorialS) {
    StartTutorialDrag(RectPoint(first), RectPoint(last), textOffset, tutorialS);
}

void TutorialPanel::StartTutorialDragViewport(Vector2 first, Vector2 last, const std::string& tutS) {
    StartTutorialDrag(FromViewport(first), FromViewport(last), tutS, true);
}

void TutorialPanel::StartTutorialDragViewport(Vector2 first, Vector2 last, Vector2 textOffset,
                                              const std::string& tutS) {
    StartTutorialDrag(FromViewport(first), FromViewport(last), textOffset, tutS);
}

// Only the first point is a viewport fraction; the last is already in canvas units.
void TutorialPanel::StartTutorialDragFirstViewport(Vector2 first, Vector2 last, const std::string& tutS) {
    StartTutorialDrag(FromViewport(first), last, tutS, true);
}

void TutorialPanel::StartTutorialDragFirstViewport(Vector2 first, Vector2 last, Vector2 textOffset,
                                                   const std::string& tutS) {
    StartTutorialDrag(FromViewport(first), last, textOffset, tutS);
}

void TutorialPanel::StartTutorialDragSecondViewport(Vector2 first, Vector2 last, const std::string& tutS) {
    StartTutorialDrag(first, FromViewport(last), tutS, true);
}

void TutorialPanel::StartTutorialDragSecondViewport(Vector2 first, Vector2 last, Vector2 textOffset,
                                                    const std::string& tutS) {
    StartTutorialDrag(first, FromViewport(last), textOffset, tutS);
}

void TutorialPanel::StartTutorialDrag(Vector2 first, Vector2 last, Vector2 textOffset,
                                      const std::string& tutS) {
    // textOffset is the caption's place on the canvas, not a distance from either point.
    SetTextPos(textOffset);
    StartTutorialDrag(first, last, tutS, false);
}

void TutorialPanel::StartTutorialDrag(Vector2 first, Vector2 last, const std::string& tutS,
                                      bool resetTextPos) {
    OpenHint(tutS, resetTextPos, true);
    platform::Image* image = hand.Get();
    RectTransform* rect = image ? image->GetRectTransform() : nullptr;
    if (!rect) return;
    const Vector2 start = first - HandAnchorOffset();
    const Vector2 end = last - HandAnchorOffset();
    rect->SetAnchoredPosition(start);
    // Unlike the direction drag the hand vanishes at the end and is back at the start almost at once.
    PlaySlide(*image, *rect, start, end, CLEAR_WHITE, HAND_JUMP_BACK);
}

// One cycle: the hand shrinks and turns opaque at the start, slides to the end, grows again while
// it takes endColor, then returns. The last two arguments set the drags apart: half white over 1
// second keeps the way back visible, clear white over 0.1 hides it.
void TutorialPanel::PlaySlide(platform::Image& image, RectTransform& rect, Vector2 start, Vector2 end,
                              Color endColor, float backTime) {
    Transform& handTransform = image.GetTransform();
    // The callers have already put the hand at start; the first slide leaves from wherever the
    // rect stands.
    image.color = HALF_WHITE;
    handTransform.SetLocalScale(Vector3::One() * BIG_HAND);
    seq = platform::Tween::Sequence()
              .Append(platform::Tween::Color(image, Color::White(), HAND_FADE))
              .Join(platform::Tween::Scale(handTransform, 1, HAND_FADE))
              .Append(platform::Tween::AnchorPos(rect, end, HAND_SLIDE))
              .Append(platform::Tween::Color(image, endColor, HAND_FADE))
              .Join(platform::Tween::Scale(handTransform, BIG_HAND, HAND_FADE))
              .Append(platform::Tween::AnchorPos(rect, start, backTime))
              .SetLoops(-1, platform::LoopType::Restart)
              .SetUpdate(true);
}

// ---- circle ----

void TutorialPanel::StartTutorialCircle(const RectTransform* circleTransform, const std::string& tutorialS,
                                        float circleSpeed, bool resetTextPos) {
    // The running circle is stopped only just before the new one starts.
    OpenHint(tutorialS, resetTextPos, false);
    platform::Image* image = hand.Get();
    RectTransform* rect = image ? image->GetRectTransform() : nullptr;
    if (!rect) return;
    // Without a target the circle runs around the middle of the canvas.
    rect->SetWorldPosition(circleTransform ? RectPoint(*circleTransform) : halfScreen);
    image->color = Color::White();
    // The hand has been placed by now and CircleHand takes its centre from there; an older routine
    // left running would keep pulling the hand onto its own circle.
    StopCircleAnim();
    circleRoutine = StartRoutine(CircleHand(CIRCLE_RADIUS, circleSpeed));
}

void TutorialPanel::StartTutorialCircle(Vector2 textOffset, const RectTransform* circleTransform,
                                        const std::string& tutorialS, float circleSpeed) {
    // Next to a rect the text keeps its offset from it, as a direction drag's text does.
    SetTextPos(circleTransform ? RectPoint(*circleTransform) + textOffset : textOffset);
    StartTutorialCircle(circleTransform, tutorialS, circleSpeed, false);
}

// Moves the hand around the place it has at the start, radius units away from it, beginning on the
// right at angle 0. The speed is in degrees per second: 180 makes a round in 2 seconds, and a
// frame of 0.02 seconds adds 3.6 degrees. Unscaled time keeps it independent of the game's time
// scale.
platform::Routine TutorialPanel::CircleHand(float radius, float speed) {
    platform::Image* image = hand.Get();
    RectTransform* rect = image ? image->GetRectTransform() : nullptr;
    if (!rect) co_return;
    // A handle, because the hand may be destroyed during a wait; the loop then ends instead of
    // using a dead pointer.
    platform::Ref<RectTransform> handRect = rect;
    const Vector2 centre = rect->AnchoredPosition();
    float angle = 0;
    const platform::WaitFor endOfFrame = platform::WaitEndOfFrame();
    while (RectTransform* current = handRect.Get()) {
        const float radians = angle * platform::Mathf::Deg2Rad;
        current->SetAnchoredPosition(centre + Vector2{std::cos(radians), std::sin(radians)} * radius);
        // Wrapping keeps the angle small during a long hint, where a growing float would lose
        // precision: 358 + 3.6 becomes 1.6.
        angle = std::fmod(angle + speed * platform::Time::UnscaledDeltaTime(), 360.0f);
        co_await endOfFrame;
    }
}

// ---- shared steps ----

void TutorialPanel::OpenHint(const std::string& text, bool resetTextPos, bool stopCircle) {
    // The circle routine writes the hand's position every frame and would fight a tap or a slide.
    if (stopCircle) StopCircleAnim();
    CheckHandStatus();
    // The old loops never end by themselves, so the hand's tweens and the sequence are both killed
    // before new ones start.
    KillHandTweens(true);
    seq.Kill();
    SmoothFade(1, FADE_DURATION);

    platform::Text* label = instruction.Get();
    // Without a caption the hand still plays, as the callers go on after this returns.
    if (!label) return;
    label->text = text;
    // The inner cast is needed because toupper is undefined for negative values other than EOF,
    // and bytes above 127 are negative where char is signed.
    for (char& c : label->text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (resetTextPos)
        if (RectTransform* rect = label->GetRectTransform()) rect->SetAnchoredPosition(defTextPos);
    Transform& textTransform = label->GetTransform();
    // The caption's punch loops forever, so the previous one is killed and the scale set back to
    // 1; otherwise the new punch would start from a half-finished size.
    platform::Tween::Kill(textTransform);
    textTransform.SetLocalScale(Vector3::One());
    platform::Tween::PunchScale(textTransform, Vector3::One() * 0.2f, 1, 2, 1)
        .SetLoops(-1, platform::LoopType::Restart)
        .SetUpdate(true);
}

void TutorialPanel::CheckHandStatus() {
    if (platform::Image* image = hand.Get())
        if (!image->GetSceneObject().ActiveSelf()) image->GetSceneObject().SetActive(true);
}

void TutorialPanel::CloseHand() {
    if (platform::Image* image = hand.Get()) image->GetSceneObject().SetActive(false);
}

// The handle is emptied so that a second stop finds nothing to do.
void TutorialPanel::StopCircleAnim() {
    if (circleRoutine) StopRoutine(circleRoutine);
    circleRoutine = {};
}

// With complete set, the tweens jump to their end values before they go, which suits a new hint
// that sets its own start; without it the values stay as they are at that moment.
void TutorialPanel::KillHandTweens(bool complete) {
    platform::Image* image = hand.Get();
    if (!image) return;
    // The hand's tweens act on its rect, its transform (scale) and its image (colour).
    const platform::Object* targets[] = {image->GetRectTransform(), &image->GetTransform(), image};
    for (const platform::Object* target : targets) {
        if (!target) continue;
        if (complete) platform::Tween::Complete(*target);
        platform::Tween::Kill(*target);
    }
}

// Keeps the whole caption on the canvas, taking pos as its middle. A caption of 600 x 200 on a
// 1080 x 1920 canvas may have x from 300 to 780 and y from 100 plus the bottom margin to 1820, so
// an x of 900 becomes 780.
void TutorialPanel::SetTextPos(Vector2 pos) {
    platform::Text* label = instruction.Get();
    RectTransform* rect = label ? label->GetRectTransform() : nullptr;
    if (!rect) return;
    const Vector2 half = rect->Size() * 0.5f;
    const Vector2 canvas = halfScreen * 2.0f;
    const Vector2 min{half.x, half.y + TEXT_BOTTOM_MARGIN};
    const Vector2 max{canvas.x - half.x, canvas.y - half.y};
    rect->SetWorldPosition(Inside(min, max, pos));
}

// For a caption 1200 wide on a canvas of 1080, min.x is 600 and max.x is 480, and the result is
// 600.
Vector2 TutorialPanel::Inside(Vector2 min, Vector2 max, Vector2 check) {
    // A text larger than the canvas gets the lower bound rather than an undefined clamp.
    return {std::max(min.x, std::min(check.x, max.x)), std::max(min.y, std::min(check.y, max.y))};
}

// Returns whether a close was started. A hidden overlay is left alone unless force is set, which
// runs the fade regardless.
bool TutorialPanel::EndTutorial(bool force) {
    if (!IsVisible() && !force) return false;
    SmoothFade(0, FADE_DURATION);
    KillHandTweens(false);
    return true;
}
