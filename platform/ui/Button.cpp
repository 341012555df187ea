/*
 * Keeps a pressed flag between pointer events and works out the tint and the permission to click
 * afresh on each call.
 */
#include "platform/ui/Button.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/CanvasGroup.h"

namespace platform {

bool Button::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && CanvasGroup::AllowsInteraction(GetSceneObject());
}

Color Button::StateColor() const {
    if (!IsActiveAndEnabled()) return Color::White();
    // Tested before pressed, so a button disabled while held shows the disabled colour.
    if (!interactable || !CanvasGroup::AllowsInteraction(GetSceneObject())) return colors.disabledColor;
    return pressed ? colors.pressedColor : colors.normalColor;
}

bool Button::Press() {
    // Checked again at click time, so disabling the button mid-press suppresses onClick.
    if (!IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerDown(PointerEventData&) {
    pressed = IsInteractable();
}

void Button::OnPointerUp(PointerEventData&) {
    pressed = false;
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

} // namespace platform
