#pragma once
// Tween shortcuts for the UI: rects, canvas groups, graphics (images and texts) and sliders. Each
// targets the component it animates.
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/tween/TweenHandle.h"

namespace platform {

class RectTransform;
class CanvasGroup;
class Graphic;
class Slider;

namespace Tween {

TweenHandle AnchorPos(RectTransform& rect, Vector2 to, float duration);
TweenHandle AnchorPosX(RectTransform& rect, float to, float duration);
TweenHandle AnchorPosY(RectTransform& rect, float to, float duration);
TweenHandle Size(RectTransform& rect, Vector2 to, float duration);
TweenHandle Fade(CanvasGroup& group, float to, float duration);
TweenHandle Fade(Graphic& graphic, float to, float duration); // the colour's alpha
TweenHandle Color(Graphic& graphic, platform::Color to, float duration);
TweenHandle SliderValue(Slider& slider, float to, float duration);

} // namespace Tween
} // namespace platform
