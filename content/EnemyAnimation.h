#pragma once
// The enemy's animator graph, built in code: "Run", a looping hunched run; "Attack", a looping
// two-handed overhead slam that calls "DamagePlayer" once per swing as the fists come down; "Die", a
// fall onto the face that holds its last pose. "Run" (bool) moves between running and attacking, the
// trigger "Die" ends everything. The clips move the bones below by their paths from the enemy's root.
#include "content/Figure.h"

#include <memory>

namespace platform {
class AnimatorController;
}

namespace content {

namespace EnemyBones = FigureBones;

namespace EnemyStates {
constexpr const char* RUN = "Run";
constexpr const char* ATTACK = "Attack";
constexpr const char* DIE = "Die";
} // namespace EnemyStates

constexpr float ENEMY_HIPS_HEIGHT = 0.82f;
constexpr float ENEMY_HIP_DROP = 0.06f; // the hip joints below the hips' bone
constexpr float ENEMY_THIGH = 0.36f;
constexpr float ENEMY_SHIN = ENEMY_HIPS_HEIGHT - ENEMY_HIP_DROP - ENEMY_THIGH; // to the sole, standing
constexpr float ENEMY_RUN_SECONDS = 0.5f;
constexpr float ATTACK_SECONDS = 1.0f; // one slam, so standing at the player hurts about once a second
constexpr float ATTACK_HIT = 0.55f;    // normalised time at which the fists land

// What sets one kind's clips apart: its size (the hips' height scales with it; the template scales
// its body bone by as much) and the length of one stride and one slam.
struct EnemyMotion {
    float scale = 1;
    float runSeconds = ENEMY_RUN_SECONDS;
    float attackSeconds = ATTACK_SECONDS;
};

std::shared_ptr<const platform::AnimatorController> MakeEnemyAnimator(const EnemyMotion& motion = {});

} // namespace content
