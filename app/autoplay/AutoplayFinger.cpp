/*
 * Turns steering directions and taps into queued pointer events, with `down` and `at` remembering
 * the steering finger between calls so that its move and release follow on from its press.
 */
#include "app/autoplay/AutoplayFinger.h"

#include "platform/device/Device.h"
#include "platform/ui/UISystem.h"

using platform::Vector2;

Vector2 AutoplayFinger::PressPoint() {
    return {platform::Device::ScreenWidth() * 0.5f, platform::Device::ScreenHeight() * 0.4f};
}

void AutoplayFinger::Steer(Vector2 direction) {
    platform::UISystem& ui = platform::UISystem::Get();
    const Vector2 press = PressPoint();
    if (!down) {
        ui.QueuePointerDown(STEER_POINTER, press);
        down = true;
        at = press;
    }
    // Measured from the press point, not the last position: (0, 0.5) lands 50 pixels from it, and
    // longer directions stop at 100.
    const Vector2 to = press + Vector2::ClampMagnitude(direction, 1) * JOYSTICK_RANGE;
    if (to == at) return;
    ui.QueuePointerMove(STEER_POINTER, to);
    at = to;
}

void AutoplayFinger::Lift() {
    if (!down) return;
    platform::UISystem::Get().QueuePointerUp(STEER_POINTER, at);
    down = false;
}

void AutoplayFinger::Tap(Vector2 screen) {
    platform::UISystem& ui = platform::UISystem::Get();
    ui.QueuePointerDown(TAP_POINTER, screen);
    ui.QueuePointerUp(TAP_POINTER, screen);
}
