#pragma once
// DisposeBuilding: takes carried pieces away from the top of the column, one every 0.2 s while the
// player stands at it, with nothing in return.
#include "game/economy/IBuilding.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class Transform;
}

class DisposeBuilding : public BuildingBehaviour {
public:
    static constexpr float TRANSFER_INTERVAL = 0.2f;

    platform::Ref<platform::Transform> inputCompoundPos;
    platform::RoutineHandle stackRoutine;

    void OnPlayerEntered(PlayerController& pc) override;
    void OnPlayerExited(PlayerController& pc) override;
    bool IsBusy() const;

private:
    platform::Routine Transfer(platform::Ref<PlayerController> pc);
    void PlayDisposeEffect();
};
