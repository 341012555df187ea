#pragma once
// Button: raises onClick when a press goes down and up on it while it is interactable: enabled, active,
// its own flag set and every canvas group above allowing interaction. A button that is not interactable
// still takes the touches that land on it; it just does nothing with them.
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/ui/PointerEventData.h"

namespace platform {

class Graphic;

// The colours a button multiplies into its target graphic, by state.
struct ColorBlock {
    Color normalColor = Color::White();
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f}; // not interactable: its own flag or a group's
};

class Button : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
public:
    Event<> onClick;
    bool interactable = true;
    Ref<Graphic> targetGraphic; // drawn multiplied by the colour of the button's state
    ColorBlock colors;

    // The colour for the state it is in now; a switched-off or inactive button tints nothing (white).
    Color StateColor() const;

    bool IsInteractable() const;
    bool IsPressed() const { return pressed; }

    // Raises onClick if interactable; what a tap does, for scripted clicks.
    bool Press();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;

protected:
    void OnDisable() override { pressed = false; }

private:
    bool pressed = false;
};

} // namespace platform
