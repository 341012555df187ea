#pragma once
// IronBuilding: the processing building. While the player stands at it, every transferInterval seconds
// one carried piece of requireInfo's kind jumps into it and a loose piece of outputInfo's kind appears
// at the output.
#include "game/economy/CompoundBase.h"
#include "game/economy/IBuilding.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class Transform;
}

class IronBuilding : public BuildingBehaviour {
public:
    static constexpr float TRANSFER_INTERVAL = 0.2f;

    float transferInterval = TRANSFER_INTERVAL;           // seconds per piece; the island's data sets it
    platform::Ref<platform::Transform> inputCompoundPos;  // where taken pieces jump to
    platform::Ref<platform::Transform> outputCompoundPos; // where produced pieces appear
    CompoundBase::CompoundType requireInfo = CompoundBase::CompoundType::wood;
    CompoundBase::CompoundType outputInfo = CompoundBase::CompoundType::iron;
    platform::RoutineHandle stackRoutine;

    void OnPlayerEntered(PlayerController& pc) override;
    void OnPlayerExited(PlayerController& pc) override;
    bool IsBusy() const; // a transfer routine is running

private:
    platform::Routine Transfer(platform::Ref<PlayerController> pc);
};
