#pragma once
// TutorialPanel: the overlay on which the tutorial shows its hints, a hand that demonstrates a gesture
// and an instruction text. Four hints: tap (the hand pulses on a point), direction drag (slides one
// way and back), two-point drag (slides from a first to a last point) and circle (circles a point).
// Every hint replaces the one before; EndTutorial fades the overlay out. Hints run on unscaled time,
// so they keep moving while the game is paused.
//
// Points: a canvas point is in canvas units from the overlay's lower-left corner; a viewport point is
// 0..1 across the view (times the canvas size gives the canvas point); a transform is projected by the
// game camera; a UI rect gives the middle of its world rect. Texts are shown in upper case.
#include "game/ui/Panel.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/tween/SequenceHandle.h"

#include <string>

namespace platform {
class Image;
class RectTransform;
class Text;
class Transform;
} // namespace platform

class TutorialPanel : public OrvoTemplate::Panel {
public:
    enum class DragDir : int { Up = 0, Right = 1, Down = 2, Left = 3 };

    platform::Ref<platform::Image> hand;
    platform::Ref<platform::Text> instruction;
    platform::Vector2 defTextPos; // the text's anchored position at start
    platform::Vector2 halfScreen; // half the canvas size at start
    platform::RoutineHandle circleRoutine;
    platform::SequenceHandle seq; // the hand's looping sequence

    static constexpr float FADE_DURATION = 0.5f;
    static constexpr float CIRCLE_RADIUS = 200;
    static constexpr float TEXT_BOTTOM_MARGIN = 200; // the text never comes closer to the bottom edge

    // Tap hints. `offset` moves the hand off the point (canvas units; every caller passes zero). With a
    // transform or the plain viewport overloads the text stays where it was unless stated; with a rect
    // it goes back to its default place.
    void StartTutorialTap(const platform::Transform& tapTransform, const std::string& tutorialS = "");
    void StartTutorialTap(const platform::Transform& tapTransform, platform::Vector2 offset,
                          const std::string& tutorialS = "");
    void StartTutorialTap(const platform::Transform& tapTransform, platform::Vector2 offset,
                          platform::Vector2 textOffset, const std::string& tutorialS = "");
    void StartTutorialTap(const platform::RectTransform& tapTransform, const std::string& tutorialS = "");
    void StartTutorialTap(const platform::RectTransform& tapTransform, platform::Vector2 offset,
                          const std::string& tutorialS = "");
    void StartTutorialTap(const platform::RectTransform& tapTransform, platform::Vector2 offset,
                          platform::Vector2 textOffset, const std::string& tutorialS = "",
                          bool setAsTextPos = false);
    void StartTutorialTapViewport(platform::Vector2 pos, const std::string& tutS = "");
    void StartTutorialTapViewport(platform::Vector2 pos, platform::Vector2 offset,
                                  const std::string& tutS = "", bool setAsTextPos = false);
    // Offsets with both components below 1 in magnitude (and not zero) are fractions of the canvas.
    void StartTutorialTapViewport(platform::Vector2 pos, platform::Vector2 offset,
                                  platform::Vector2 textOffset, const std::string& tutS = "",
                                  bool setAsTextPos = false);
    // The text goes to textOffset when setAsTextPos, else to pos + textOffset (kept on the canvas).
    void StartTutorialTap(platform::Vector2 pos, platform::Vector2 offset, platform::Vector2 textOffset,
                          const std::string& tutS = "", bool setAsTextPos = false);

    // Direction drag hints: the hand slides dragPower of the screen's height (Up, Down) or width
    // (Right, Left) and back, 3 s a cycle. A transform is placed by its screen point, in canvas units.
    void StartTutorialDrag(const platform::Transform& pivot, DragDir dir, const std::string& tutorialS = "",
                           float dragPower = 0.1f);
    void StartTutorialDrag(const platform::Transform& pivot, DragDir dir, platform::Vector2 textOffset,
                           const std::string& tutorialS = "", float dragPower = 0.1f);
    void StartTutorialDrag(const platform::RectTransform& pivot, DragDir dir,
                           const std::string& tutorialS = "", float dragPower = 0.1f);
    void StartTutorialDrag(const platform::RectTransform& pivot, DragDir dir, platform::Vector2 textOffset,
                           const std::string& tutorialS = "", float dragPower = 0.1f);
    void StartTutorialDrag(platform::Vector2 pivot, DragDir dir, platform::Vector2 textOffset,
                           const std::string& tutorialS = "", float dragPower = 0.1f);
    void StartTutorialDragViewport(platform::Vector2 pivot, DragDir dir, const std::string& tutorialS = "",
                                   float dragPower = 0.1f);
    void StartTutorialDragViewport(platform::Vector2 pivot, DragDir dir, platform::Vector2 textOffset,
                                   const std::string& tutorialS = "", float dragPower = 0.1f);

    // Two-point drag hints: the hand slides from first to last, fades out and jumps back, 2.1 s a
    // cycle. With a textOffset the text stands at that canvas point; without one at its default place.
    void StartTutorialDrag(const platform::Transform& first, const platform::Transform& last,
                           const std::string& tutorialS = "");
    void StartTutorialDrag(const platform::Transform& first, const platform::Transform& last,
                           platform::Vector2 textOffset, const std::string& tutorialS = "");
    void StartTutorialDrag(const platform::Transform& first, const platform::RectTransform& last,
                           const std::string& tutorialS = "");
    void StartTutorialDrag(const platform::Transform& first, const platform::RectTransform& last,
                           platform::Vector2 textOffset, const std::string& tutorialS = "");
    void StartTutorialDrag(const platform::RectTransform& first, const platform::Transform& last,
                           const std::string& tutorialS = "");
    void StartTutorialDrag(const platform::RectTransform& first, const platform::Transform& last,
                           platform::Vector2 textOffset, const std::string& tutorialS = "");
    void StartTutorialDrag(const platform::RectTransform& first, const platform::RectTransform& last,
                           const std::string& tutorialS = "");
    void StartTutorialDrag(const platform::RectTransform& first, const platform::RectTransform& last,
                           platform::Vector2 textOffset, const std::string& tutorialS = "");
    void StartTutorialDragViewport(platform::Vector2 first, platform::Vector2 last,
                                   const std::string& tutS = "");
    void StartTutorialDragViewport(platform::Vector2 first, platform::Vector2 last,
                                   platform::Vector2 textOffset, const std::string& tutS = "");
    void StartTutorialDragFirstViewport(platform::Vector2 first, platform::Vector2 last,
                                        const std::string& tutS = "");
    void StartTutorialDragFirstViewport(platform::Vector2 first, platform::Vector2 last,
                                        platform::Vector2 textOffset, const std::string& tutS = "");
    void StartTutorialDragSecondViewport(platform::Vector2 first, platform::Vector2 last,
                                         const std::string& tutS = "");
    void StartTutorialDragSecondViewport(platform::Vector2 first, platform::Vector2 last,
                                         platform::Vector2 textOffset, const std::string& tutS = "");
    void StartTutorialDrag(platform::Vector2 first, platform::Vector2 last, platform::Vector2 textOffset,
                           const std::string& tutS = "");
    void StartTutorialDrag(platform::Vector2 first, platform::Vector2 last, const std::string& tutS = "",
                           bool resetTextPos = true);

    // Circle hints: the hand circles the rect (or the canvas centre) at radius 200, counter-clockwise
    // for a positive speed in degrees per second, until the next hint.
    void StartTutorialCircle(const platform::RectTransform* circleTransform = nullptr,
                             const std::string& tutorialS = "", float circleSpeed = 90,
                             bool resetTextPos = true);
    // The text stands at textOffset, or at the rect's point + textOffset when a rect is given.
    void StartTutorialCircle(platform::Vector2 textOffset,
                             const platform::RectTransform* circleTransform = nullptr,
                             const std::string& tutorialS = "", float circleSpeed = 90);

    // Fades the overlay out; unless forced, only when it is fully shown. True when it faded.
    bool EndTutorial(bool force = false);
    void CloseHand(); // hides the hand until the next hint

protected:
    void OnStart() override;

private:
    void StartTutorialTap(platform::Vector2 pos, platform::Vector2 offset, const std::string& tutS,
                          bool resetTextPos);
    void StartTutorialDrag(platform::Vector2 pivot, DragDir dir, const std::string& tutorialS,
                           float dragPower, bool resetTextPos);
    void OpenHint(const std::string& text, bool resetTextPos, bool stopCircle);
    // The hand brightens and shrinks, slides to end, fades to endColor and grows, goes back in backTime;
    // endlessly, on unscaled time.
    void PlaySlide(platform::Image& image, platform::RectTransform& rect, platform::Vector2 start,
                   platform::Vector2 end, platform::Color endColor, float backTime);
    void CheckHandStatus();
    void StopCircleAnim();
    void KillHandTweens(bool complete);
    void SetTextPos(platform::Vector2 pos);
    static platform::Vector2 Inside(platform::Vector2 min, platform::Vector2 max, platform::Vector2 check);
    platform::Routine CircleHand(float radius, float speed);

    platform::Vector2 CanvasSize() const;
    platform::Vector2 HandAnchorOffset() const; // canvas size times the centre of the hand's anchors
    // Projections through the game camera; false (and nothing shown) without one.
    bool ViewportToCanvas(const platform::Transform& target, platform::Vector2& canvasPoint) const;
    // The camera's pixel position turned into canvas units.
    bool ScreenPoint(const platform::Transform& target, platform::Vector2& canvasPoint) const;
    platform::Vector2 FromViewport(platform::Vector2 viewport) const;
    platform::Vector2 ViewportOffset(platform::Vector2 offset) const;
};
