#pragma once
// Points the goal arrow at a target and ends when its check succeeds: the player comes within `dist`
// of it, it is destroyed, or its own active flag reads `checkStatus`.
#include "game/tutorial/TutorialComponent.h"
#include "platform/core/Ref.h"

namespace platform {
class Transform;
}

class TutorialGoalSetter : public TutorialComponent {
public:
    enum class CompleteWay : int { Distance = 0, Destroy = 1, ActiveSelf = 2 };

    platform::Ref<platform::Transform> goal;
    CompleteWay completeW = CompleteWay::Distance;
    float dist = 0;
    bool checkStatus = false;

    void StartInnerTutorial() override;

protected:
    void OnFrame() override; // the check, while switched on

private:
    bool Reached();
};
