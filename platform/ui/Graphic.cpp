/*
 * Answers where a UI element lies, how opaque it draws and whether a touch lands on it, from its
 * RectTransform, its colour and the canvas groups above. Results are worked out on each call, so
 * they follow the current layout.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace platform {

RectTransform* Graphic::GetRectTransform() const {
    return GetComponent<RectTransform>();
}

platform::Rect Graphic::WorldRect() const {
    const RectTransform* rect = GetRectTransform();
    return rect ? rect->WorldRect() : platform::Rect();
}

float Graphic::EffectiveAlpha() const {
    return color.a * CanvasGroup::EffectiveAlpha(GetSceneObject());
}

Color Graphic::DrawColor() const {
    // EffectiveAlpha already includes color.a: 0.5 under groups at 0.5 draws at 0.25.
    return color.WithAlpha(EffectiveAlpha());
}

bool Graphic::IsTouchTargetAt(Vector2 canvasPoint) const {
    // The group walk is the dearest part, so it comes last.
    return raycastTarget && IsActiveAndEnabled() && HitTest(canvasPoint) &&
           CanvasGroup::AllowsRaycasts(GetSceneObject());
}

void Graphic::Draw(ScreenDrawList&, float, Color) const {}

bool Graphic::HitTest(Vector2 canvasPoint) const {
    const RectTransform* rect = GetRectTransform();
    return rect && rect->WorldRect().Contains(canvasPoint);
}

} // namespace platform
