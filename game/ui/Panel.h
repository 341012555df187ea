#pragma once
// Panel: the base of every UI panel. Shows and hides its object at once or with a fade of the canvas
// group on its own object.
#include "platform/core/Behaviour.h"
#include "platform/core/Delegate.h"

namespace platform {
class CanvasGroup;
}

namespace OrvoTemplate {

class Panel : public platform::Behaviour {
public:
    // The canvas group on the panel's own object, looked up on each use (none when it is missing).
    platform::CanvasGroup* group() const;

    // Alpha 1 or 0 and the object activated or deactivated, at once. A running fade keeps running.
    void Active(bool isActive);
    // Fades in (activating first) or out (deactivating when the fade ends); onComplete may be empty.
    void ActiveSmooth(bool isActive, float duration, platform::Callback onComplete = {});
    // Stops the group's tweens and fades its alpha to goal; the active state is left alone.
    void SmoothFade(float goal, float duration);
    bool IsVisible() const; // alpha approximately 1

private:
    void DeactivateAfterFade();
    platform::Callback afterHide;
};

} // namespace OrvoTemplate
