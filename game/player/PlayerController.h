#pragma once
// PlayerController: the player's character. A rigid body steered by the joystick (screen right is
// world +x, up is +z), with health and its bar, an animator, two hands with their guns and the carried
// stack. Lifting the finger tells every building within reach that the player arrived; putting it
// down again tells them the player left. Reached as LevelManager::instance->pc.
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <string>
#include <vector>

namespace platform {
class Animator;
class Collider;
class Rigidbody;
class Transform;
} // namespace platform

class EnemyDetector;
class GunPivot;
class PlayerHand;
class Stacker;

class PlayerController : public platform::Behaviour {
public:
    static constexpr float SPEED = 5;         // units per second at full deflection
    static constexpr float ACCELERATION = 70; // largest change of horizontal velocity per second
    static constexpr float MAX_HEALTH = 100;
    static constexpr float BAR_CLEARANCE = 0.45f; // world units above the column's top
    static constexpr float GUN_POP_TIME = 0.35f;  // seconds for a new gun to grow into the hand
    static constexpr float GRAVITY = 9.8f;        // the movement step's own, units/s²
    static constexpr float BUILDING_REACH = 0.8f; // units around the character
    static constexpr float FALLEN_BELOW = -1.0f;  // world y under every floor: over a wall, into the sea
    static constexpr const char* BUILDING_LAYER = "Building";
    static constexpr const char* LEFT_GUN = "left_gun";
    static constexpr const char* RIGHT_GUN = "right_gun";

    platform::Ref<Stacker> stacker;
    platform::Event<> onBuildingEvent; // one chop each
    platform::Ref<PlayerHand> leftHand;
    platform::Ref<PlayerHand> rightHand;
    platform::Ref<GunPivot> leftRotatePivot;
    platform::Ref<GunPivot> rightRotatePivot;
    platform::Ref<EnemyDetector> enemyDetector;
    platform::Ref<platform::Transform> lookIK;
    // Turned to face the camera every frame and kept BAR_CLEARANCE above the carried column's top.
    platform::Ref<platform::Transform> healthbar;
    platform::Ref<platform::Transform> healthPivot;          // the fill; its x scale is the health share
    std::vector<platform::Ref<platform::Transform>> enemies; // in range, in order of arrival
    std::string leftWeapon;
    std::string rightWeapon;
    std::vector<std::string> weaponOrder; // the guns in upgrade order, from the guns' data

    platform::Vector3 velocity; // units per second, integrated by the movement step
    platform::Vector3 goalVec;  // (joystick x, 0, joystick y); zero while no finger is down
    bool canMove = false;
    bool aimMode = false;
    float health = 0;
    float healthbarRest = 0;      // the bar's own height, with nothing carried
    float maxHealth = MAX_HEALTH; // raised by the shop's tougher skin

    platform::Animator* anim() const;
    platform::Rigidbody* body() const;

    void SetMoveState(bool state);
    void Damage(float dmg);
    void TreeBuilding(platform::Vector3 treeWorldPos);
    void ExitBuilding();
    void InvokeBuildingEvent();
    void UpdateHealth();
    void UpgradeWeapon(int upgradeCount);
    void OnEnemyEntered(platform::Transform& enemy);
    void OnEnemyExited(platform::Transform& enemy);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPhysicsStep() override; // the movement step, then the weapons step
    void OnFrame() override;       // animator parameters and the health bar
    void OnIK() override;

private:
    void OnJoystick(platform::Vector2 joyDir);
    void OnDown();
    void OnUp();
    void CheckSurroindingBuildings(bool isEntered);
    void MovementStep(float dt);
    void WeaponsStep(float dt);
    void EquipSavedGuns();
    void OnEndGame(bool success);
    // A crowd can squeeze the character through a shore wall; one that fell into the sea comes back to
    // where it started, as no one could walk it out again.
    void ComeBackFromTheSea();

    platform::Ref<platform::Animator> animRef;
    platform::Ref<platform::Rigidbody> bodyRef;
    std::vector<platform::Collider*> nearby; // the building query's answer, reused
    platform::Vector3 startPosition;         // where the character began this run
};
