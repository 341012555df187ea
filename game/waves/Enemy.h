#pragma once
// Enemy: runs over the navigation mesh at the player, stands while its body touches the player's, and
// hurts the player only through DamagePlayer, which its attack clip calls by name. Bullets wear its
// health down; at 0 it bursts, leaves the wave's count at once, tells the level and drops money.
// Health, damage and the coins a kill drops are set by the enemy template's content.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <string>

namespace platform {
class Animator;
class NavAgent;
} // namespace platform

class Enemy : public platform::Behaviour {
public:
    static constexpr float DAMAGE = 5;
    static constexpr const char* MONEY_PATH = "compounds/money";
    static constexpr int CHASE_PRIORITY = 50;
    static constexpr int DEATH_EFFECT = 0;

    float startSpeed = 0;
    float health = 100;
    float damage = DAMAGE; // per DamagePlayer call
    int moneyDrop = 1;     // coins a kill drops, each worth 1
    std::string kind;      // the kind's name in the enemies' data ("" for an enemy made by hand)

    platform::Animator* anim() const;
    platform::NavAgent* agent() const;

    // Multiplies health, chasing speed and damage per swing, as later times round the table ask.
    void Toughen(float healthFactor, float speedFactor, float damageFactor);
    void DealDamage(float dmg);
    void DamagePlayer(); // the attack clip's event

protected:
    void OnCreate() override;
    void OnFrame() override; // the destination follows the player
    void OnContactEnter(platform::Contact& contact) override;
    void OnContactExit(platform::Contact& contact) override;

private:
    platform::Ref<platform::Animator> animRef;
    platform::Ref<platform::NavAgent> agentRef;
};
