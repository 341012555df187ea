/*
 * Lets the player chop a tree down and grows it back. Entering subscribes Hit to the player's
 * onBuildingEvent; each counted hit takes one health, shrinks the tree and drops a piece of wood.
 * The last hit releases the player and sets two timers, Hide and then Respawn, which restores the
 * collider, size and health. The health value decides whether a hit counts, so a felled tree
 * ignores further ones.
 */
#include "game/economy/Tree.h"

#include "game/economy/CompoundBase.h"
#include "game/flow/DataManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/services/ParticleManager.h"
#include "game/services/SoundManager.h"
#include "game/services/SoundNames.h"
#include "game/services/TimerManager.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/physics/Collider.h"
#include "platform/tween/Tween.h"

#include <algorithm>

namespace Tween = platform::Tween;

namespace {

// Leaves the 0.5 s shrink time to finish before the object is switched off.
constexpr float HIDE_DELAY = 0.6f;
constexpr float SHRINK_TIME = 0.5f;
constexpr float REGROW_TIME = 1.0f;
constexpr float WOOD_DROP_HEIGHT = 6.0f;
constexpr int HIT_EFFECT = 2;

} // namespace

// Falls back to the level's player when no chopper is remembered, so felling can still release
// someone.
PlayerController* Tree::Chopper() const {
    if (PlayerController* pc = chopper.Get()) return pc;
    const OrvoTemplate::LevelManager* level = OrvoTemplate::LevelManager::instance.Get();
    return level ? level->pc.Get() : nullptr;
}

void Tree::OnPlayerEntered(PlayerController& pc) {
    RaiseOnPlayerEnterCall();
    pc.TreeBuilding(GetTransform().Position());
    const auto hit = platform::Callback::Of<&Tree::Hit>(this);
    // Entering twice without leaving must not make one chop count twice.
    pc.onBuildingEvent.Remove(hit);
    pc.onBuildingEvent.Add(hit);
    chopper = &pc;
}

void Tree::OnPlayerExited(PlayerController& pc) {
    pc.ExitBuilding();
    pc.onBuildingEvent.Remove(platform::Callback::Of<&Tree::Hit>(this));
    // Another player's exit must not clear the one who is remembered.
    if (chopper.Get() == &pc) chopper.Reset();
}

void Tree::Hit() {
    if (health <= 0) return; // already felled: nothing left to chop
    --health;
    platform::Transform& self = GetTransform();

    OrvoTemplate::SoundManager::PlayShared(health <= 0 ? OrvoTemplate::SoundNames::TREE_FALL
                                                       : OrvoTemplate::SoundNames::CHOP);
    if (health <= 0) {
        if (auto* collider = GetComponent<platform::Collider>()) collider->SetEnabled(false);
        if (PlayerController* pc = Chopper()) {
            // Felling does what OnPlayerExited would do, without waiting for the player to move
            // off.
            pc->ExitBuilding();
            pc->onBuildingEvent.Remove(platform::Callback::Of<&Tree::Hit>(this));
        }
        chopper.Reset();
        if (TimerManager* timers = TimerManager::instance.Get()) {
            timers->SetTimer(HIDE_DELAY, platform::Callback::Of<&Tree::Hide>(this));
            // Both timers start now, so respawnTime counts from the felling, not from Hide. A
            // value shorter than HIDE_DELAY would let Hide switch off the regrown tree.
            timers->SetTimer(respawnTime, platform::Callback::Of<&Tree::Respawn>(this));
        }
    } else if (platform::Transform* visual = self.GetChild(0)) {
        Tween::ShakeRotation(*visual, 0.5f, platform::Vector3{10, 10, 10}, 10, 90);
    }

    // With maxHealth 4 and 3 left, share is 0.75: the tree shrinks to three quarters and the wood
    // starts 4.5 units up. The last hit gives 0, so its wood starts at the tree's base position.
    // The lower bound of 1 prevents a division by zero.
    const float share = static_cast<float>(std::max(health, 0)) / static_cast<float>(std::max(maxHealth, 1));
    // Ends a scaling still running from an earlier hit or from regrowth, which would compete with
    // the new one for the same scale.
    Tween::Kill(self);
    Tween::Scale(self, share, SHRINK_TIME).SetEase(platform::Ease::OutBounce);

    const platform::Vector3 origin = self.Position();
    if (const platform::SceneObject* wood = platform::Resources::Load(WOOD_PATH)) {
        platform::SceneObject* piece =
            platform::Instantiate(*wood, origin + platform::Vector3::Up() * (WOOD_DROP_HEIGHT * share),
                                  platform::Quaternion::Identity());
        if (piece) CompoundBase::Kick(*piece);
    }

    OrvoTemplate::DataManager::Vibrate(platform::HapticTypes::Light);

    if (ParticleManager* effects = ParticleManager::instance.Get())
        effects->PlayParticle(HIT_EFFECT, origin + platform::Vector3::Up() * 0.5f);
}

void Tree::Hide() {
    GetSceneObject().SetActive(false);
}

// Undoes the felling: the object is active again before its scaling starts, and the restored
// health lets Hit count once more. The player has to enter anew, since felling removed the
// subscription.
void Tree::Respawn() {
    GetSceneObject().SetActive(true);
    if (auto* collider = GetComponent<platform::Collider>()) collider->SetEnabled(true);
    platform::Transform& self = GetTransform();
    Tween::Kill(self);
    Tween::Scale(self, 1.0f, REGROW_TIME).SetEase(platform::Ease::OutElastic);
    health = maxHealth;
}
