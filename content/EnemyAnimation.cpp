#include "content/EnemyAnimation.h"

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/math/Mathf.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace content {
namespace {

using platform::AnimationClip;
using platform::AnimatorController;
using platform::Vector3;
using namespace EnemyBones;
using namespace FigureClip;

constexpr float HUNCH = 32;    // the spine's forward lean at rest
constexpr float HEAD_UP = -28; // the head lifts against the hunch to look ahead

constexpr float SPLAY = 10; // the legs stand apart in the attack

// The hips' height with both legs bent by `bend` degrees at hip and knee, the shins upright.
float SquatHeight(float bend) {
    const float rad = platform::Mathf::Deg2Rad;
    return ENEMY_HIP_DROP + (ENEMY_THIGH * std::cos(bend * rad) + ENEMY_SHIN) * std::cos(SPLAY * rad);
}

// A loping, bow-legged run: short fast strides, the long arms swinging low against the legs, the
// whole body rolling from side to side.
std::shared_ptr<AnimationClip> Run(const EnemyMotion& motion) {
    const float scale = motion.scale;
    auto clip = std::make_shared<AnimationClip>("enemyRun", motion.runSeconds);
    Rotate(*clip, LEG_L, [](float t) { return Vector3{-40 * Sine(t), 0, -8}; });
    Rotate(*clip, LEG_R, [](float t) { return Vector3{40 * Sine(t), 0, 8}; });
    Rotate(*clip, KNEE_L, [](float t) { return Vector3{10 + 55 * std::max(0.0f, Cosine(t)), 0, 0}; });
    Rotate(*clip, KNEE_R, [](float t) { return Vector3{10 + 55 * std::max(0.0f, -Cosine(t)), 0, 0}; });
    Rotate(*clip, SHOULDER_L, [](float t) { return Vector3{-20 + 35 * Sine(t), 0, -14}; });
    Rotate(*clip, SHOULDER_R, [](float t) { return Vector3{-20 - 35 * Sine(t), 0, 14}; });
    Hold(*clip, ELBOW_L, {-35, 0, 0});
    Hold(*clip, ELBOW_R, {-35, 0, 0});
    Rotate(*clip, SPINE, [](float t) { return Vector3{HUNCH + 4 * std::abs(Sine(t)), 0, 6 * Sine(t)}; });
    Rotate(*clip, HEAD, [](float t) { return Vector3{HEAD_UP, 0, -5 * Sine(t)}; });
    Bob(*clip,
        [scale](float t) { return scale * (ENEMY_HIPS_HEIGHT - 0.025f + 0.06f * std::abs(Cosine(t))); });
    return clip;
}

// Both fists rise over the head, then slam down in front; the hit is when they land.
std::shared_ptr<AnimationClip> Attack(const EnemyMotion& motion) {
    auto clip = std::make_shared<AnimationClip>("enemyAttack", motion.attackSeconds);
    const float hit = ATTACK_HIT;
    for (const char* shoulder : {SHOULDER_L, SHOULDER_R}) {
        const float side = shoulder == SHOULDER_L ? -1.0f : 1.0f;
        Keys(*clip, shoulder,
             {{0, {-40, 0, side * 14}},
              {0.4f, {-165, 0, side * 22}},
              {hit, {-55, 0, side * 8}},
              {0.75f, {-45, 0, side * 10}},
              {1, {-40, 0, side * 14}}});
    }
    for (const char* elbow : {ELBOW_L, ELBOW_R})
        Keys(*clip, elbow, {{0, {-30, 0, 0}}, {0.4f, {-70, 0, 0}}, {hit, {-10, 0, 0}}, {1, {-30, 0, 0}}});
    Keys(*clip, SPINE,
         {{0, {HUNCH, 0, 0}}, {0.4f, {HUNCH - 22, 0, 0}}, {hit, {HUNCH + 14, 0, 0}}, {1, {HUNCH, 0, 0}}});
    Keys(*clip, HEAD,
         {{0, {HEAD_UP, 0, 0}},
          {0.4f, {HEAD_UP + 10, 0, 0}},
          {hit, {HEAD_UP - 10, 0, 0}},
          {1, {HEAD_UP, 0, 0}}});
    // A squat: the thighs come forward and the knees fold back by as much, so the shins and feet stay
    // upright and the hips sink exactly as far as the bent legs let them.
    const struct { float time, bend; } squat[] = {{0, 20}, {0.4f, 10}, {hit, 45}, {0.75f, 35}, {1, 20}};
    // Sampled finely, so the height follows the bend between the keys too.
    for (int i = 0; i <= 2 * KEYS; ++i) {
        const float t = static_cast<float>(i) / (2 * KEYS);
        size_t k = 1;
        while (k + 1 < std::size(squat) && squat[k].time < t)
            ++k;
        const float along = (t - squat[k - 1].time) / (squat[k].time - squat[k - 1].time);
        const float bend = platform::Mathf::Lerp(squat[k - 1].bend, squat[k].bend, along);
        clip->RotationEuler(LEG_L, t, {-bend, 0, -SPLAY})
            .RotationEuler(LEG_R, t, {-bend, 0, SPLAY})
            .RotationEuler(KNEE_L, t, {bend, 0, 0})
            .RotationEuler(KNEE_R, t, {bend, 0, 0})
            .Position(BODY, t, {0, motion.scale * SquatHeight(bend), 0});
    }
    clip->Event(hit, "DamagePlayer");
    return clip;
}

// Knocked back onto its knees, then down on its face, arms spread.
std::shared_ptr<AnimationClip> Die(float scale) {
    auto clip = std::make_shared<AnimationClip>("enemyDie", 1.0f);
    clip->Position(BODY, 0, Vector3{0, ENEMY_HIPS_HEIGHT, 0} * scale)
        .Position(BODY, 0.35f, Vector3{0, 0.55f, -0.1f} * scale)
        .Position(BODY, 0.7f, Vector3{0, 0.3f, 0.2f} * scale)
        .Position(BODY, 1, Vector3{0, 0.2f, 0.3f} * scale);
    Keys(*clip, BODY, {{0, {0, 0, 0}}, {0.35f, {-15, 0, 0}}, {0.7f, {60, 0, 0}}, {1, {75, 0, 0}}});
    Keys(*clip, SPINE, {{0, {HUNCH, 0, 0}}, {1, {10, 0, 0}}});
    Keys(*clip, HEAD, {{0, {HEAD_UP, 0, 0}}, {1, {-10, 25, 0}}});
    Keys(*clip, SHOULDER_L, {{0, {-20, 0, -14}}, {0.6f, {-100, 0, -40}}, {1, {-150, 0, -60}}});
    Keys(*clip, SHOULDER_R, {{0, {-20, 0, 14}}, {0.6f, {-100, 0, 40}}, {1, {-150, 0, 60}}});
    Keys(*clip, ELBOW_L, {{0, {-35, 0, 0}}, {1, {-10, 0, 0}}});
    Keys(*clip, ELBOW_R, {{0, {-35, 0, 0}}, {1, {-10, 0, 0}}});
    Keys(*clip, LEG_L, {{0, {0, 0, -8}}, {0.35f, {-70, 0, -8}}, {1, {-60, 0, -12}}});
    Keys(*clip, LEG_R, {{0, {0, 0, 8}}, {0.35f, {-70, 0, 8}}, {1, {-60, 0, 12}}});
    Keys(*clip, KNEE_L, {{0, {10, 0, 0}}, {0.35f, {90, 0, 0}}, {1, {20, 0, 0}}});
    Keys(*clip, KNEE_R, {{0, {10, 0, 0}}, {0.35f, {90, 0, 0}}, {1, {30, 0, 0}}});
    return clip;
}

} // namespace

std::shared_ptr<const AnimatorController> MakeEnemyAnimator(const EnemyMotion& motion) {
    auto graph = std::make_shared<AnimatorController>("Enemy");
    graph->AddBool("Run", true); // an enemy chases from the moment it appears
    graph->AddTrigger("Die");
    graph->AddState(EnemyStates::RUN, Run(motion));
    graph->AddState(EnemyStates::ATTACK, Attack(motion));
    graph->AddState(EnemyStates::DIE, Die(motion.scale), 1, false);
    graph->SetDefaultState(EnemyStates::RUN);
    graph->AddTransition(EnemyStates::RUN, EnemyStates::ATTACK).WhenBool("Run", false).Blend(0.1f);
    graph->AddTransition(EnemyStates::ATTACK, EnemyStates::RUN).WhenBool("Run", true).Blend(0.12f);
    graph->AddAnyStateTransition(EnemyStates::DIE).WhenTrigger("Die").Blend(0.1f);
    return graph;
}

} // namespace content
