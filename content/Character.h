#pragma once
// The player's character: a low-poly figure (cap, face, torso, arms in shoulder, elbow and hand, legs
// in hip and knee) on a rigid body with the agreed capsule, its animator graph and hand IK bones, both
// hands with the axe and every gun of the guns' data, the gun pivots, the carried column's base on its
// back and the in-flight parent "StackFlight" at the scene root, the pick-up trigger, the enemy
// detector (the firing range) and a health bar above the head.
// Runs inside the island's builder, after the HUD (the carried counter starts before the character).
#include "platform/math/Vector3.h"

class PlayerController;

namespace content {

namespace CharacterNames {
constexpr const char* STACK_BASE = "StackBase";     // Stacker::stackParent, on the back
constexpr const char* STACK_FLIGHT = "StackFlight"; // Stacker::globalParent, at the scene root
constexpr const char* PICKUP = "PickupTrigger";
constexpr const char* HEALTH_BAR = "HealthBar";
constexpr const char* HEALTH_PIVOT = "HealthBar/HealthPivot";
constexpr const char* LOOK_IK = "LookIK";
constexpr const char* GUN_PIVOT_L = "GunPivotL";
constexpr const char* GUN_PIVOT_R = "GunPivotR";
constexpr const char* ENEMY_DETECTOR = "EnemyDetector"; // PlayerController::enemyDetector
} // namespace CharacterNames

constexpr platform::Vector3 CHARACTER_START{0, 0, 0};
constexpr float CHARACTER_RADIUS = 0.5f;
constexpr float CHARACTER_HEIGHT = 2;
constexpr float PICKUP_RADIUS = 1.0f;
constexpr float FIRING_RANGE = 8; // the enemy detector's radius
constexpr int STACK_CAPACITY = 10;
constexpr float STACK_SPACING = 0.36f; // pieces stand 0.3 to 0.35 tall

// The character named PLAYER_NAME at `position`, every PlayerController field wired.
PlayerController& BuildCharacter(platform::Vector3 position);

} // namespace content
