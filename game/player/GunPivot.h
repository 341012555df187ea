#pragma once
// GunPivot: carries a hand's gun between its idle pose and its aim pose.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class Transform;
}

class GunPivot : public platform::Behaviour {
public:
    static constexpr float POSE_DURATION = 0.5f;

    platform::Ref<platform::Transform> gun; // the gun holder that moves between the poses
    platform::Ref<platform::Transform> aimPos;
    platform::Ref<platform::Transform> idlePos;

    void AimMode();
    void IdleMode();

protected:
    void OnStart() override;
};
