#include "game/player/PlayerController.h"

platform::Animator* PlayerController::anim() const {
    return nullptr;
}
platform::Rigidbody* PlayerController::body() const {
    return nullptr;
}
void PlayerController::SetMoveState(bool) {}
void PlayerController::Damage(float) {}
void PlayerController::TreeBuilding(platform::Vector3) {}
void PlayerController::ExitBuilding() {}
void PlayerController::InvokeBuildingEvent() {}
void PlayerController::UpdateHealth() {}
void PlayerController::UpgradeWeapon(int) {}
void PlayerController::OnEnemyEntered(platform::Transform&) {}
void PlayerController::OnEnemyExited(platform::Transform&) {}
void PlayerController::OnCreate() {}
void PlayerController::OnStart() {}
void PlayerController::OnPhysicsStep() {}
void PlayerController::OnFrame() {}
void PlayerController::OnIK() {}
void PlayerController::OnJoystick(platform::Vector2) {}
void PlayerController::OnDown() {}
void PlayerController::OnUp() {}
void PlayerController::CheckSurroindingBuildings(bool) {}
void PlayerController::MovementStep(float) {}
void PlayerController::WeaponsStep(float) {}
void PlayerController::EquipSavedGuns() {}
