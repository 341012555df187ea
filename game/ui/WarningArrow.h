#pragma once
// WarningArrow: one off-screen marker: held inside the screen border, sized by the player's distance
// to its target, its icon turned toward the target's true screen position; shown and hidden with a
// scale tween.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/tween/TweenHandle.h"

namespace platform {
class Transform;
}

class WarningArrow : public platform::Behaviour {
public:
    static constexpr float BORDER = 200;    // canvas units kept inside each border
    static constexpr float NEAR_SIZE = 150; // at a distance of 8 or less
    static constexpr float FAR_SIZE = 50;   // at 18 or more
    static constexpr float TWEEN = 0.5f;

    platform::Ref<platform::Transform> warningIcon; // points right at zero rotation
    platform::TweenHandle tweener;
    bool willClose = false;

    WarningArrow() = default;
    // A copy starts hidden with no tween of its own: the original's tween is not the copy's to stop.
    WarningArrow(const WarningArrow& other);

    void SetPos(platform::Vector2 screenPos, platform::Vector2 canvasSize, float distance);
    void SetPosWithoutArrow(platform::Vector2 screenPos, platform::Vector2 canvasSize, float distance);
    void Enable();
    void Disable();

protected:
    void OnStart() override;

private:
    void Place(platform::Vector2 at, platform::Vector2 target, float distance);
};
