/*
 * Keeps a value within a range, shows it through the anchors of a fill and a handle, and turns
 * pointer positions back into values. The setters all end in Set, which stores the value, updates
 * the visuals and raises the event. The range fields can change without a setter, so Value
 * constrains on each read and the late-frame check brings the visuals up to date.
 */
#include "platform/ui/Slider.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace platform {

float Slider::Constrain(float v) const {
    // Sorting the ends lets a range with minValue above maxValue work too.
    float low = Mathf::Min(minValue, maxValue);
    float high = Mathf::Max(minValue, maxValue);
    v = Mathf::Clamp(v, low, high);
    if (!wholeNumbers) return v;
    // A range with no whole number in it keeps the value as it is.
    float first = std::ceil(low), last = std::floor(high);
    // Clamping after rounding keeps the result inside: in 0.5 to 3.7, 3.6 rounds to 4 and comes
    // back to 3. In 0.2 to 0.8, first is 1 and last 0, so the value stays.
    return first <= last ? Mathf::Clamp(Mathf::Round(v), first, last) : v;
}

float Slider::Value() const {
    return Constrain(value);
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    if (std::isnan(v)) {
        Log::Warning("Slider value NaN ignored", &GetSceneObject());
        return;
    }
    // Compares with the constrained value, not the stored one: with 8 stored and maxValue lowered
    // to 5, setting 5 raises no event.
    float before = Value();
    value = Constrain(v);
    UpdateVisuals();
    if (notify && value != before) onValueChanged.Invoke(value);
}

float Slider::NormalizedValue() const {
    if (Mathf::Approximately(minValue, maxValue)) return 0;
    return Mathf::InverseLerp(minValue, maxValue, Value());
}

void Slider::SetNormalizedValue(float t) {
    if (std::isnan(t)) return;
    SetValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(t)));
}

bool Slider::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetSceneObject());
}

void Slider::UpdateVisuals() {
    float t = NormalizedValue();
    shownNormalized = t;
    bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    int axis = vertical ? 1 : 0;
    if (RectTransform* fill = fillRect.Get()) {
        // At 0.25 the fill spans 0 to 0.25 along the axis, or 0.75 to 1 when reversed, and the
        // full parent across it.
        Vector2 min = Vector2::Zero(), max = Vector2::One();
        if (reverse)
            min[axis] = 1 - t;
        else
            max[axis] = t;
        fill->SetAnchors(min, max);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vector2 min = Vector2::Zero(), max = Vector2::One();
        min[axis] = max[axis] = reverse ? 1 - t : t;
        handle->SetAnchors(min, max);
    }
}

void Slider::OnLateFrame() {
    // The initial -1 lies outside 0..1, so it never passes for a value already shown.
    if (NormalizedValue() != shownNormalized) UpdateVisuals();
}

void Slider::SetFromPointer(const PointerEventData& data) {
    if (!IsInteractable()) return;
    // The fill's parent is the track the value runs along; without one, the slider's own rect.
    const RectTransform* track = nullptr;
    if (const RectTransform* fill = fillRect.Get()) track = fill->ParentRect();
    if (!track) track = GetComponent<RectTransform>();
    if (!track) return;
    const Canvas* canvas = track->GetCanvas();
    // The pointer has to be in canvas units like the track's rect.
    Vector2 point = canvas ? canvas->ScreenToCanvas(data.position) : data.position;
    Rect area = track->WorldRect();
    bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    // On a track from 100 to 300, a pointer at 150 gives 0.25, or 0.75 once reversed. Points past
    // the ends are clamped by SetNormalizedValue.
    float t = vertical ? (area.height > 0 ? (point.y - area.y) / area.height : 0)
                       : (area.width > 0 ? (point.x - area.x) / area.width : 0);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    SetFromPointer(data);
}

void Slider::OnDrag(PointerEventData& data) {
    SetFromPointer(data);
}

} // namespace platform
