#pragma once
// AutoplayFinger: the machine player's hand on the screen. It owns two pointers: the steering finger,
// which goes down on open ground and drags the joystick toward a world direction (screen right is world
// +x, screen up is +z), and the tapping finger, which presses a screen point and lifts in the same frame.
// Everything it does is queued as ordinary pointer events for the next frame.
#include "platform/math/Vector2.h"

class AutoplayFinger {
public:
    // Pointer ids a window's mouse and touches never use.
    static constexpr int STEER_POINTER = 40;
    static constexpr int TAP_POINTER = 41;
    static constexpr float JOYSTICK_RANGE = 100; // pixels from the press to full deflection

    // Down where the finger steers from (if it is not down yet) and dragged to `direction` (world x, z;
    // its length 0..1 is the deflection). A zero direction holds the finger still at the press point.
    void Steer(platform::Vector2 direction);
    // Lifts the steering finger where it is; nothing if it is up.
    void Lift();
    // Presses and releases `screen` with the tapping finger.
    void Tap(platform::Vector2 screen);

    bool Down() const { return down; }
    // Forgets the finger without lifting it: a reloaded scene has no pointer state.
    void Reset() { down = false; }

    // Open ground that no HUD element covers, in screen pixels.
    static platform::Vector2 PressPoint();

private:
    bool down = false;
    platform::Vector2 at;
};
