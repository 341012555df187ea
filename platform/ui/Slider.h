#pragma once
// Slider: a value between minValue and maxValue (whole numbers optional) shown by stretching a fill rect
// and moving a handle; dragging on an interactable slider sets it. onValueChanged is raised only when the
// value really changes.
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEventData.h"

namespace platform {

class RectTransform;

class Slider : public Behaviour, public IPointerDownHandler, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool interactable = true;
    Direction direction = Direction::LeftToRight;
    Ref<RectTransform> fillRect;   // its anchors span the filled part of its parent
    Ref<RectTransform> handleRect; // its anchors sit at the value
    Event<float> onValueChanged;

    float Value() const; // always within the current range
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float NormalizedValue() const; // 0..1 across the range; 0 for an empty range
    void SetNormalizedValue(float value);
    bool IsInteractable() const;

    void UpdateVisuals(); // puts the fill and handle where the value is

    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;

protected:
    void OnEnable() override { UpdateVisuals(); }
    void OnLateFrame() override; // follows range changes made through the fields

private:
    float Constrain(float value) const;
    void Set(float value, bool notify);
    void SetFromPointer(const PointerEventData& data);

    float value = 0;
    float shownNormalized = -1;
};

} // namespace platform
