#pragma once
// CompoundChecker: the player's pick-up trigger. Every resource piece whose own object enters it is
// announced through onCompoundDetected (the carried stack listens); anything else is ignored.
#include "game/economy/CompoundBase.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

class OnCompound : public platform::Event<CompoundBase&> {};

class CompoundChecker : public platform::Behaviour {
public:
    OnCompound onCompoundDetected;

protected:
    void OnTriggerEnter(platform::Collider& other) override;
};
