#pragma once
// TransformFollower: every frame copies the chosen world axes of another object's position onto this
// object's; the other axes, the rotation and the scale stay its own. Without a target it stays put and
// says so once, at its start.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

class TransformFollower : public platform::Behaviour {
public:
    platform::Ref<platform::Transform> followTarget;
    bool xAxis = false;
    bool yAxis = false;
    bool zAxis = false;

protected:
    void OnStart() override;
    void OnFrame() override;
};
