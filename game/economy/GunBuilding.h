#pragma once
// GunBuilding: opens the gun shop and holds the player still while it is open; ignored during a wave.
#include "game/economy/IBuilding.h"

class GunBuilding : public BuildingBehaviour {
public:
    static constexpr float OPEN_DURATION = 0.5f;

    void OnPlayerEntered(PlayerController& pc) override;
    void OnPlayerExited(PlayerController& pc) override; // nothing
};
