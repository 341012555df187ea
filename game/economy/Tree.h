#pragma once
// Tree: the source of wood. The player stands at it to chop; every chop (the animation's event) drops
// one wood piece that hops out, and the last of its maxHealth chops fells it: it shrinks away, hides
// 0.6 s later and grows back respawnTime seconds after the felling chop. Trees keep no saved state.
#include "game/economy/IBuilding.h"
#include "platform/core/Ref.h"

class Tree : public BuildingBehaviour {
public:
    static constexpr int MAX_HEALTH = 3;
    static constexpr float RESPAWN_TIME = 45.0f;
    static constexpr const char* WOOD_PATH = "compounds/wood";

    // The island's data sets these; a tree built elsewhere keeps the defaults.
    int maxHealth = MAX_HEALTH;
    float respawnTime = RESPAWN_TIME;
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
