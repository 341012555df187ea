#pragma once
// Tree: the source of wood. The player stands at it to chop; every chop (the animation's event) drops
// one wood piece that hops out, and the third fells it: it shrinks away, hides 0.6 s later and grows
// back 45 s after the felling chop. Trees keep no saved state.
#include "game/economy/IBuilding.h"
#include "platform/core/Ref.h"

class Tree : public BuildingBehaviour {
public:
    static constexpr int MAX_HEALTH = 3;
    static constexpr float RESPAWN_TIME = 45.0f;
    static constexpr const char* WOOD_PATH = "compounds/wood";

    int health = MAX_HEALTH;

    void OnPlayerEntered(PlayerController& pc) override;
    void OnPlayerExited(PlayerController& pc) override;
    void Hit();
    void Respawn();

private:
    void Hide();
    PlayerController* Chopper() const; // who chops now, else the level's player

    platform::Ref<PlayerController> chopper;
};
