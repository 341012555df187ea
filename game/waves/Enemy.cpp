/*
 * Takes an enemy from its creation to its death. OnCreate looks up the animator and the agent, and
 * the later methods reach them through anim() and agent(), skipping whichever is absent. Touching
 * the player halts the agent and ends the run animation, and leaving contact restores both from
 * startSpeed and CHASE_PRIORITY. Health decides whether the enemy still counts: once it is 0 or
 * less, DealDamage and DamagePlayer return at once.
 */
#include "game/waves/Enemy.h"

#include "game/economy/CompoundBase.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/services/HitFlash.h"
#include "game/services/ParticleManager.h"
#include "game/services/SoundManager.h"
#include "game/services/SoundNames.h"
#include "game/waves/LevelContainer.h"
#include "platform/animation/Animator.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr const char* RUN = "Run";
constexpr const char* PLAYER_TAG = "Player";
constexpr int STAND_PRIORITY = 0;

PlayerController* Player() {
    const OrvoTemplate::LevelManager* manager = OrvoTemplate::LevelManager::instance.Get();
    return manager ? manager->pc.Get() : nullptr;
}

// The player's body may carry the tag on its own object while its collider hangs below it.
bool TouchesPlayer(const platform::Contact& contact) {
    const platform::Collider* other = contact.other.Get();
    if (!other) return false;
    if (other->GetSceneObject().tag == PLAYER_TAG) return true;
    const platform::Rigidbody* body = other->GetComponentInParent<platform::Rigidbody>();
    return body && body->GetSceneObject().tag == PLAYER_TAG;
}

} // namespace

platform::Animator* Enemy::anim() const {
    return animRef.Get();
}
platform::NavAgent* Enemy::agent() const {
    return agentRef.Get();
}

void Enemy::OnCreate() {
    animRef = GetComponent<platform::Animator>();
    agentRef = GetComponent<platform::NavAgent>();
    // Kept because contact sets the agent's speed to 0, and OnContactExit needs the chasing speed
    // to go back to.
    if (const platform::NavAgent* a = agent()) startSpeed = a->speed;
    if (platform::Animator* a = anim()) {
        a->SetBool(RUN, true);
        a->RegisterEvent("DamagePlayer", platform::Callback::Of<&Enemy::DamagePlayer>(this));
    }
}

void Enemy::OnFrame() {
    const PlayerController* pc = Player();
    platform::NavAgent* a = agent();
    // The agent ignores a destination equal to the one it has, so this costs nothing while it stands.
    if (pc && a) a->SetDestination(pc->GetTransform().Position());
}

void Enemy::OnContactEnter(platform::Contact& contact) {
    if (!TouchesPlayer(contact)) return;
    if (platform::NavAgent* a = agent()) {
        a->speed = 0;
        a->avoidancePriority = STAND_PRIORITY;
    }
    if (platform::Animator* a = anim()) a->SetBool(RUN, false);
}

void Enemy::OnContactExit(platform::Contact&) {
    if (platform::NavAgent* a = agent()) {
        a->speed = startSpeed;
        a->avoidancePriority = CHASE_PRIORITY;
    }
    if (platform::Animator* a = anim()) a->SetBool(RUN, true);
}

void Enemy::Toughen(float healthFactor, float speedFactor, float damageFactor) {
    health *= healthFactor;
    damage *= damageFactor;
    startSpeed *= speedFactor;
    if (platform::NavAgent* a = agent()) a->speed *= speedFactor;
}

// A hit that leaves some health flashes, sounds and returns; the one that uses it up runs the
// death sequence below. With 100 health and hits of 30, health goes 70, 40, 10, and the fourth hit
// kills at -20.
void Enemy::DealDamage(float dmg) {
    if (health <= 0) return; // already dead: one death, one count, one coin
    health -= dmg;
    if (health > 0) {
        if (HitFlash* flash = GetComponent<HitFlash>()) flash->Flash();
        OrvoTemplate::SoundManager::PlayShared(OrvoTemplate::SoundNames::BULLET_HIT);
        return;
    }
    OrvoTemplate::SoundManager::PlayShared(OrvoTemplate::SoundNames::ENEMY_DEATH);

    platform::Transform& self = GetTransform();
    const platform::Vector3 above = self.Position() + platform::Vector3::Up();
    if (ParticleManager* effects = ParticleManager::instance.Get())
        effects->PlayParticle(DEATH_EFFECT, above);

    // Leaving the spawn parent now is what takes it out of the wave's count; destruction waits.
    self.SetParent(nullptr, true);
    if (PlayerController* pc = Player()) pc->OnEnemyExited(self);
    const OrvoTemplate::LevelManager* manager = OrvoTemplate::LevelManager::instance.Get();
    // EnemyDied reads the spawn parent's child count, so it has to come after the SetParent above.
    // If no child is left, the wave is completed inside this call, before the coins below appear.
    if (LevelContainer* level = manager ? manager->level.Get() : nullptr) level->EnemyDied();

    // Without a template at MONEY_PATH, or with moneyDrop at 0 or less, the enemy dies without
    // dropping coins.
    if (const platform::SceneObject* money = platform::Resources::Load(MONEY_PATH))
        for (int coin = 0; coin < moneyDrop; ++coin)
            if (platform::SceneObject* piece =
                    platform::Instantiate(*money, above, platform::Quaternion::Identity()))
                CompoundBase::Kick(*piece);

    platform::Destroy(&GetSceneObject());
}

void Enemy::DamagePlayer() {
    if (health <= 0) return; // a swing still playing after the killing hit hurts nobody
    if (PlayerController* pc = Player()) pc->Damage(damage);
}
