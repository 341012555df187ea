#pragma once
// WarningPanel: the layer of off-screen markers: arrows held inside the screen border that point at
// enemies out of view (fed by the level while a few are left), and one goal marker on the tutorial's
// current target, above it when it is on screen.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <span>

namespace platform {
class Camera;
class Transform;
} // namespace platform

class WarningArrow;

class WarningPanel : public platform::Behaviour {
public:
    platform::Ref<platform::Transform>
        warningParent; // every child is one enemy marker; the first is authored
    platform::Ref<WarningArrow> goalArrow;
    platform::Ref<platform::Transform> goal; // the tutorial's current target, or none

    void SetWarnings(std::span<const platform::Vector3> worldPoses);
    void ClearWarnings();
    void DisableGoal();
    // A point behind the camera mirrored into the view, so its marker sits on the correct side.
    static platform::Vector3 GetFrontVector(platform::Vector3 position, const platform::Camera& camera);

protected:
    void OnFrame() override; // the goal marker

private:
    void UpdateGoal();
};
