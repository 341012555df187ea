/*
 * Runs the character from input to animation. Joystick events only store a goal direction; the
 * physics step turns it into body velocity and then lets the weapons pick targets, turn the body
 * and fire. Each frame the animator and health bar follow the result, and OnIK puts the hands on
 * the guns. The canMove flag gates movement, weapons, damage and IK, and SetMoveState is where it
 * changes together with the input subscriptions. Building work swaps the held items and restores
 * them from the remembered gun names.
 */
#include "game/player/PlayerController.h"

#include "game/economy/IBuilding.h"
#include "game/economy/Stacker.h"
#include "game/flow/DataManager.h"
#include "game/flow/LevelManager.h"
#include "game/input/CameraManager.h"
#include "game/input/InputManager.h"
#include "game/player/EnemyDetector.h"
#include "game/player/GunBase.h"
#include "game/player/GunPivot.h"
#include "game/player/PlayerHand.h"
#include "game/services/SoundManager.h"
#include "game/services/SoundNames.h"
#include "game/ui/FeedbackPanel.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cstdio>
#include <limits>

using OrvoTemplate::CameraManager;
using OrvoTemplate::DataManager;
using OrvoTemplate::InputManager;
using OrvoTemplate::LevelManager;
using platform::Animator;
using platform::Delegate;
using platform::IKGoal;
using platform::Quaternion;
using platform::Rigidbody;
using platform::Transform;
using platform::Vector2;
using platform::Vector3;

namespace {

// This and the next threshold are squared speeds: 0.01 stands for 0.1 units per second.
constexpr float REST_SPEED_SQR = 0.01f;  // below this the integrator restarts from the body's motion
constexpr float RUN_SPEED_SQR = 0.01f;   // horizontal speed² above which "Run" is on
constexpr float MOVE_PARAMETER_RATE = 5; // share of the way per second for "MoveX"/"MoveY"
constexpr float BODY_TURN_RATE = 720;    // degrees per second while aiming
constexpr float PIVOT_TURN_RATE = 360;   // degrees per second
constexpr float LOOK_HEIGHT = 1.3f;      // the look point's height above the character's feet
constexpr float LOOK_WEIGHT = 0.6f;      // overall look-at weight while aiming
constexpr float LOOK_HEAD_WEIGHT = 0.5f; // the head's share of it

Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

Vector3 PositionOr(const Transform* t, Vector3 fallback) {
    return t ? t->Position() : fallback;
}

} // namespace

platform::Animator* PlayerController::anim() const {
    return animRef.Get();
}

platform::Rigidbody* PlayerController::body() const {
    return bodyRef.Get();
}

void PlayerController::OnCreate() {
    bodyRef = GetComponent<Rigidbody>();
    animRef = GetComponent<Animator>();
    // The animation reports its event by this name, which leads through InvokeBuildingEvent to
    // whoever listens to onBuildingEvent.
    if (Animator* animator = anim())
        animator->RegisterEvent("InvokeBuildingEvent",
                                platform::Callback::Of<&PlayerController::InvokeBuildingEvent>(this));
}

void PlayerController::OnStart() {
    if (LevelManager* level = LevelManager::instance.Get())
        level->endGameEvent.Add(Delegate<bool>::Of<&PlayerController::OnEndGame>(this));
    SetMoveState(true);
    if (EnemyDetector* detector = enemyDetector.Get()) {
        detector->onEnemyEntered.Add(Delegate<Transform&>::Of<&PlayerController::OnEnemyEntered>(this));
        detector->onEnemyExited.Add(Delegate<Transform&>::Of<&PlayerController::OnEnemyExited>(this));
    }
    // ComeBackFromTheSea returns the character to this point.
    startPosition = GetTransform().Position();
    health = maxHealth;
    UpdateHealth();
    // The authored height is kept as the lowest the bar may sit; OnFrame only raises it from
    // there.
    if (const Transform* bar = healthbar.Get()) healthbarRest = bar->LocalPosition().y;
    EquipSavedGuns();
    if (Stacker* stack = stacker.Get()) stack->Load();
}

// The result is ignored, since a won run stops the character just as a lost one does.
void PlayerController::OnEndGame(bool) {
    SetMoveState(false);
}

// Switches control on or off together with the input subscriptions. Asking for the current state
// does nothing, so handlers are not added twice and the end of a run may repeat the stop that a
// death already made.
void PlayerController::SetMoveState(bool state) {
    if (state == canMove) return;
    canMove = state;
    InputManager* input = InputManager::instance.Get();
    // The delegates are built anew on each call; naming the same method and object is what lets
    // Remove match what Add registered.
    const auto joystick = Delegate<Vector2>::Of<&PlayerController::OnJoystick>(this);
    const auto up = platform::Callback::Of<&PlayerController::OnUp>(this);
    const auto down = platform::Callback::Of<&PlayerController::OnDown>(this);
    if (state) {
        if (!input) return;
        input->onJoystick.Add(joystick);
        input->onUp.Add(up);
        input->onDown.Add(down);
        return;
    }
    if (input) {
        input->onJoystick.Remove(joystick);
        input->onUp.Remove(up);
        input->onDown.Remove(down);
    }
    // MovementStep no longer runs once canMove is off, so the speed has to be cleared here or the
    // body would slide on. Clearing goalVec keeps an old stick direction from returning when
    // control does.
    if (Rigidbody* rb = body()) rb->SetVelocity(Vector3::Zero());
    velocity = Vector3::Zero();
    goalVec = Vector3::Zero();
}

void PlayerController::OnJoystick(Vector2 joyDir) {
    // Stick up is world +z and stick right is world +x, whichever way the character faces. The
    // vector's length of 0 to 1 is kept and scales the speed.
    goalVec = {joyDir.x, 0, joyDir.y};
}

// A finger going down means the character is about to walk, so nearby buildings are told that the
// player leaves. Lifting it tells them that the player has arrived, so a building works for a
// character that stands still.
void PlayerController::OnDown() {
    CheckSurroindingBuildings(false);
}

void PlayerController::OnUp() {
    goalVec = Vector3::Zero();
    CheckSurroindingBuildings(true);
}

void PlayerController::CheckSurroindingBuildings(bool isEntered) {
    const int layer = platform::LayerMask::NameToLayer(BUILDING_LAYER);
    // A negative index means that no such layer exists, and a mask cannot be made from it.
    if (layer < 0) return;
    platform::Physics::OverlapSphere(GetTransform().Position(), BUILDING_REACH,
                                     platform::LayerMask::MaskOf(layer), nearby);
    // A building may act on the player at once; the list is a copy, so that cannot disturb the walk.
    for (platform::Collider* collider : nearby) {
        IBuilding* building = collider->GetSceneObject().GetComponent<IBuilding>();
        if (!building) continue;
        if (isEntered)
            building->OnPlayerEntered(*this);
        else
            building->OnPlayerExited(*this);
    }
    nearby.clear();
}

// The rescue from a fall comes before the canMove test, so a character that has been stopped is
// brought back too. Movement precedes weapons, which aim from where the body stands and may then
// set its rotation.
void PlayerController::OnPhysicsStep() {
    ComeBackFromTheSea();
    if (!canMove) return;
    const float dt = platform::Time::DeltaTime();
    MovementStep(dt);
    // A building or a hit may have stopped the character in between; the weapons step follows suit.
    if (canMove) WeaponsStep(dt);
}

void PlayerController::ComeBackFromTheSea() {
    Transform& t = GetTransform();
    if (t.Position().y >= FALLEN_BELOW) return;
    const Vector3 at = t.Position();
    char where[96];
    std::snprintf(where, sizeof where, "(%.2f, %.2f, %.2f)", at.x, at.y, at.z);
    platform::Log::Warning(
        std::string("The character fell off the island at ") + where + "; it is back where it started", this);
    t.SetPosition(startPosition);
    // MovementStep takes the vertical speed from the body, so both velocities are cleared;
    // otherwise the character would arrive with the speed of its fall.
    velocity = Vector3::Zero();
    if (Rigidbody* rb = body()) rb->SetVelocity(Vector3::Zero());
}

// Steers a velocity of its own towards the goal and hands it to the body. The horizontal part
// changes by at most ACCELERATION * dt per step; the vertical part comes from the body each time,
// so what physics did to it, such as a landing, is respected. With the stick at (0, 0.5) the goal
// is half of SPEED along world z.
void PlayerController::MovementStep(float dt) {
    Rigidbody* rb = body();
    if (!rb) return;
    const Vector3 bodyVelocity = rb->Velocity();
    // A body held still, for instance by a wall, drops the speed built up here, so the character
    // sets off from rest instead of bursting away once it is free.
    if (bodyVelocity.SqrMagnitude() < REST_SPEED_SQR) velocity = bodyVelocity;
    const float vy = bodyVelocity.y;
    velocity = Vector3::MoveTowards(Flat(velocity), goalVec * SPEED, ACCELERATION * dt);
    velocity.y = vy - GRAVITY * dt;
    rb->SetVelocity(velocity);
    // While aiming, WeaponsStep owns the rotation. A zero goal has no direction to look along, so
    // the last heading stays.
    if (goalVec != Vector3::Zero() && !aimMode) GetTransform().SetRotation(Quaternion::LookRotation(goalVec));
}

void PlayerController::OnFrame() {
    if (Animator* animator = anim()) {
        const Rigidbody* rb = body();
        // Taken from the body rather than the stick, so pushing against a wall does not play the
        // run.
        const bool running = rb && Flat(rb->Velocity()).SqrMagnitude() > RUN_SPEED_SQR;
        if (animator->GetBool("Run") != running) animator->SetBool("Run", running);
        // In the character's own axes, because an aiming character may move in another direction
        // than it faces. Facing +z while moving at 4 towards -z, it heads for a MoveY of -4, which
        // is backwards.
        const Vector3 local = GetTransform().InverseTransformDirection(velocity);
        // At 0.02 s per frame this is 0.1, so each frame covers a tenth of the remaining way.
        const float t = platform::Time::DeltaTime() * MOVE_PARAMETER_RATE;
        animator->SetFloat("MoveX", platform::Mathf::Lerp(animator->GetFloat("MoveX"), local.x, t));
        animator->SetFloat("MoveY", platform::Mathf::Lerp(animator->GetFloat("MoveY"), local.z, t));
    }
    Transform* bar = healthbar.Get();
    const CameraManager* cameras = CameraManager::instance.Get();
    const platform::Camera* camera = cameras ? cameras->cam.Get() : nullptr;
    if (bar && camera) bar->LookAt(camera->GetTransform().Position());
    if (bar) {
        // A tall column would cover the bar; it rides above the column's top instead.
        float height = healthbarRest;
        const Stacker* carried = stacker.Get();
        const Transform* column = carried ? carried->stackParent.Get() : nullptr;
        if (column && column->ChildCount() > 0) {
            const float top = carried->SlotPosition(static_cast<int>(column->ChildCount())).y;
            // The slot's height is in world space, so the character's own height is taken off
            // before it is compared with the local rest height. A slot at 3 over a character at 1
            // gives 2 plus BAR_CLEARANCE.
            height = platform::Mathf::Max(height, top - GetTransform().Position().y + BAR_CLEARANCE);
        }
        const Vector3 at = bar->LocalPosition();
        if (at.y != height) bar->SetLocalPosition({at.x, height, at.z});
    }
}

void PlayerController::UpdateHealth() {
    // Health may fall below zero on the last hit, so the share is clamped: 25 of 100 scales the
    // fill to 0.25 and -5 to 0. As the divisor, maxHealth must not be zero.
    if (Transform* fill = healthPivot.Get())
        fill->SetLocalScale({platform::Mathf::Clamp(health / maxHealth, 0.0f, 1.0f), 1, 0});
}

void PlayerController::Damage(float dmg) {
    // Hits count only while the character has control. Death takes control away, so the death
    // sequence below cannot run a second time, and a finished run cannot be lost afterwards.
    if (!canMove) return;
    health -= dmg;
    UpdateHealth();
    if (health <= 0) {
        if (Rigidbody* rb = body()) rb->SetKinematic(true);
        // Control goes before Fail is called. Fail raises endGameEvent, which comes back through
        // OnEndGame and then finds nothing left to do.
        SetMoveState(false);
        if (Animator* animator = anim()) animator->SetTrigger("Die");
        OrvoTemplate::SoundManager::PlayShared(OrvoTemplate::SoundNames::PLAYER_DEATH);
        FeedbackPanel::PlayerHurt();
        if (LevelManager* level = LevelManager::instance.Get()) level->Fail();
        DataManager::Vibrate(platform::HapticTypes::Heavy);
        return;
    }
    OrvoTemplate::SoundManager::PlayShared(OrvoTemplate::SoundNames::PLAYER_HURT);
    FeedbackPanel::PlayerHurt();
    DataManager::Vibrate(platform::HapticTypes::Medium);
}

// Turns the character to the tree, starts the chop and puts the axe in the right hand while the
// left one is emptied. The remembered gun names stay untouched, and ExitBuilding relies on them to
// give the guns back.
void PlayerController::TreeBuilding(Vector3 treeWorldPos) {
    const Vector3 toTree = Flat(treeWorldPos - GetTransform().Position());
    // Only the horizontal direction counts, so the character stays upright. Standing exactly at
    // the tree leaves no direction, and the heading is kept.
    if (toTree != Vector3::Zero()) GetTransform().SetRotation(Quaternion::LookRotation(toTree));
    if (Animator* animator = anim()) {
        // A Reset still pending from an earlier exit could end the new chop as soon as it begins.
        animator->ResetTrigger("Reset");
        animator->SetTrigger("TreeCut");
    }
    if (PlayerHand* hand = rightHand.Get()) hand->Equip("axe");
    if (PlayerHand* hand = leftHand.Get()) hand->Disequip();
}

void PlayerController::ExitBuilding() {
    if (Animator* animator = anim()) {
        // A chop asked for and not yet begun would start after the Reset and never be ended.
        animator->ResetTrigger("TreeCut");
        animator->SetTrigger("Reset");
    }
    if (PlayerHand* hand = rightHand.Get()) hand->Equip(rightWeapon);
    if (PlayerHand* hand = leftHand.Get()) hand->Equip(leftWeapon);
}

void PlayerController::InvokeBuildingEvent() {
    onBuildingEvent.Invoke();
}

void PlayerController::EquipSavedGuns() {
    leftWeapon = platform::Prefs::GetString(LEFT_GUN, "");
    rightWeapon = platform::Prefs::GetString(RIGHT_GUN, "");
    if (PlayerHand* hand = leftHand.Get()) hand->Equip(leftWeapon);
    if (PlayerHand* hand = rightHand.Get()) hand->Equip(rightWeapon);
}

// Turns a running upgrade number into a gun and a hand. Each entry of weaponOrder serves two
// upgrades, first the left hand and then the right: 1 and 2 give entry 0, 3 gives entry 1 to the
// left hand. With three guns the valid range is 1 to 6, and with an empty list every number is
// refused.
void PlayerController::UpgradeWeapon(int upgradeCount) {
    const int last = static_cast<int>(weaponOrder.size()) * 2;
    if (upgradeCount < 1 || upgradeCount > last) {
        platform::Log::Error("UpgradeWeapon: upgrade " + std::to_string(upgradeCount) + " earns no gun (1.." +
                                 std::to_string(last) + ")",
                             this);
        return;
    }
    const int idx = (upgradeCount - 1) / 2;
    const std::string name = weaponOrder[static_cast<size_t>(idx)];
    platform::Log::Info("Selected: " + name + " idx: " + std::to_string(idx) +
                        " upgCount: " + std::to_string(upgradeCount));
    const bool left = upgradeCount % 2 == 1;
    (left ? leftWeapon : rightWeapon) = name;
    if (PlayerHand* hand = (left ? leftHand : rightHand).Get()) {
        hand->Equip(name);
        // The new gun pops into the hand.
        if (GunBase* gun = hand->GetCurrentGun()) {
            Transform& held = gun->GetTransform();
            // A pop still running from a previous upgrade is finished first, so two tweens do not
            // pull at the same scale.
            platform::Tween::Complete(held);
            held.SetLocalScale(Vector3::One() * 0.3f);
            platform::Tween::Scale(held, 1, GUN_POP_TIME).SetEase(platform::Ease::OutBack);
        }
    }
    // Stored even when the hand is absent; EquipSavedGuns reads the same key at the next start.
    platform::Prefs::SetString(left ? LEFT_GUN : RIGHT_GUN, name);
}

void PlayerController::OnEnemyEntered(Transform& enemy) {
    // There is no check for duplicates. An enemy reported twice holds two entries and each exit
    // removes one, so it stays a target until the exits match the entries.
    enemies.emplace_back(&enemy);
}

void PlayerController::OnEnemyExited(Transform& enemy) {
    const auto found =
        std::find_if(enemies.begin(), enemies.end(),
                     [&enemy](const platform::Ref<Transform>& e) { return e.Get() == &enemy; });
    // An exit for an enemy that is not in the list changes nothing.
    if (found != enemies.end()) enemies.erase(found);
}

// Chooses a target for each hand from the enemies in range, turns body and pivots towards them and
// fires. It also owns aimMode, which tells MovementStep whether it may turn the body.
void PlayerController::WeaponsStep(float dt) {
    PlayerHand* left = leftHand.Get();
    PlayerHand* right = rightHand.Get();
    GunBase* leftGun = left ? left->GetCurrentGun() : nullptr;
    GunBase* rightGun = right ? right->GetCurrentGun() : nullptr;
    if (!leftGun && !rightGun) {
        // With no gun in either hand the walking direction decides the heading again.
        aimMode = false;
        return;
    }

    // An enemy destroyed without leaving the detector cannot be aimed at.
    std::erase_if(enemies, [](const platform::Ref<Transform>& e) { return !e; });

    Transform& self = GetTransform();
    const Vector3 position = self.Position();
    Transform* closest = nullptr;
    Transform* second = nullptr;
    float best = std::numeric_limits<float>::max();
    // Dead references were removed just above, so each Get can be used without a test. Squared
    // distances are enough for comparing.
    for (const platform::Ref<Transform>& ref : enemies) {
        Transform* enemy = ref.Get();
        const float d = (enemy->Position() - position).SqrMagnitude();
        if (d < best) {
            second = closest;
            closest = enemy;
            best = d;
        } else if (!second) {
            second = enemy;
        }
    }

    GunPivot* leftPivot = leftRotatePivot.Get();
    GunPivot* rightPivot = rightRotatePivot.Get();
    if (!closest && !second) {
        // The pivots are told only when the mode changes; calling them on every step would keep
        // asking for a pose they are already moving to.
        if (aimMode) {
            aimMode = false;
            if (leftPivot) leftPivot->IdleMode();
            if (rightPivot) rightPivot->IdleMode();
        }
        return;
    }
    if (!aimMode) {
        aimMode = true;
        if (leftPivot) leftPivot->AimMode();
        if (rightPivot) rightPivot->AimMode();
    }

    Transform* leftTarget = closest;
    // With a single enemy, or without a right gun, both sides share the closest one.
    Transform* rightTarget = second && rightGun ? second : closest;
    Transform* leftPivotT = leftPivot ? &leftPivot->GetTransform() : nullptr;
    Transform* rightPivotT = rightPivot ? &rightPivot->GetTransform() : nullptr;
    const Vector3 leftFrom = PositionOr(leftPivotT, position);
    const Vector3 rightFrom = PositionOr(rightPivotT, position);
    Vector3 dl = Flat(leftTarget->Position() - leftFrom);
    Vector3 dr = Flat(rightTarget->Position() - rightFrom);
    // The guns never cross: the left one takes the target further to the left.
    if (Vector3::SignedAngle(dl, dr, Vector3::Up()) < 0) {
        std::swap(leftTarget, rightTarget);
        dl = Flat(leftTarget->Position() - leftFrom);
        dr = Flat(rightTarget->Position() - rightFrom);
    }

    // The body faces between the targets: (-2, 0, 4) and (2, 0, 4) average to (0, 0, 4). Exactly
    // opposite directions of equal length cancel out, and then the heading and look point stay as
    // they are.
    const Vector3 mid = (dl + dr) / 2;
    if (mid != Vector3::Zero()) {
        // A step of 0.02 s turns the body by at most 14.4 degrees, so a change of target shows as
        // a turn and not as a snap.
        self.SetRotation(
            Quaternion::RotateTowards(self.Rotation(), Quaternion::LookRotation(mid), BODY_TURN_RATE * dt));
        if (Transform* look = lookIK.Get()) look->SetPosition(position + mid + Vector3{0, LOOK_HEIGHT, 0});
    }

    // The direction is measured again from the pivot, since turning the body may have moved it.
    // Pivots turn at half the body's rate, at most 7.2 degrees in a step of 0.02 s.
    const auto turnPivot = [dt](Transform* pivot, const Transform& target) {
        if (!pivot) return;
        const Vector3 to = Flat(target.Position() - pivot->Position());
        if (to == Vector3::Zero()) return;
        pivot->SetRotation(
            Quaternion::RotateTowards(pivot->Rotation(), Quaternion::LookRotation(to), PIVOT_TURN_RATE * dt));
    };
    turnPivot(leftPivotT, *leftTarget);
    turnPivot(rightPivotT, *rightTarget);

    // Asked on every step with a target; the gun's own cooldown decides whether a shot leaves.
    if (leftGun && leftTarget) leftGun->Fire();
    if (rightGun && rightTarget) rightGun->Fire();
}

void PlayerController::OnIK() {
    Animator* animator = anim();
    if (!animator) return;
    // Goals and weights stay as last set, so a hand with no grip and a character that stopped must let
    // go explicitly, or they would keep reaching for a point they no longer have.
    const PlayerHand* hands[2] = {leftHand.Get(), rightHand.Get()};
    const IKGoal goals[2] = {IKGoal::LeftHand, IKGoal::RightHand};
    // The same index picks a hand and its goal, so both arrays must keep the order left, right.
    for (int i = 0; i < 2; ++i) {
        const Transform* grip = canMove && hands[i] ? hands[i]->GetCurrentIK() : nullptr;
        if (grip) {
            animator->SetIKPosition(goals[i], grip->Position());
            animator->SetIKRotation(goals[i], grip->Rotation());
        }
        animator->SetIKPositionWeight(goals[i], grip ? 1.0f : 0.0f);
        animator->SetIKRotationWeight(goals[i], grip ? 1.0f : 0.0f);
    }
    const Transform* look = lookIK.Get();
    if (canMove && aimMode && look) {
        animator->SetLookAtPosition(look->Position());
        // The two factors combine to a weight of 0.3, so the head only leans towards the look
        // point that WeaponsStep placed.
        animator->SetLookAtWeight(LOOK_WEIGHT * LOOK_HEAD_WEIGHT);
    } else {
        animator->SetLookAtWeight(0);
    }
}
