/*
 * Builds the player's animation graph and makes its clips in code, some from sine waves and some
 * from keyed poses. Clip time runs from 0 to 1 whatever the length in seconds, and joint rotations
 * are in degrees. MakeCharacterAnimator declares the parameters first, then adds the states with
 * their clips, then joins the states with transitions that name both. The parameters steer the
 * graph, and the chop clip reports back through an event at the moment of the hit.
 */
#include "content/CharacterAnimation.h"

#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"
#include "platform/math/Mathf.h"

#include <algorithm>
#include <cmath>

namespace content {
namespace {

using platform::AnimationClip;
using platform::AnimatorController;
using platform::Vector3;
using namespace CharacterBones;
using namespace FigureClip;

// One full stride. The four directions share it, so clips mixed by the blend finish their cycles
// together.
constexpr float RUN_SECONDS = 0.6f;
// Equals the height of HIPS in Character.cpp. The clips write the body's height itself, not an
// offset from it, so the two must change together.
constexpr float HIPS_HEIGHT = 0.95f;

std::shared_ptr<AnimationClip> Idle() {
    auto clip = std::make_shared<AnimationClip>("idle", 2.0f);
    Bob(*clip, [](float t) { return HIPS_HEIGHT + 0.012f * Sine(t); });
    Rotate(*clip, SPINE, [](float t) { return Vector3{1.5f + 1.5f * Sine(t), 0, 0}; });
    // The nod cancels the changing part of the spine's lean: at the peak the spine is at 3 and the
    // head at -1.5, which leaves the same 1.5 as at the start.
    Rotate(*clip, HEAD, [](float t) { return Vector3{-1.5f * Sine(t), 4 * Sine(t * 0.5f), 0}; });
    Rotate(*clip, SHOULDER_L, [](float t) { return Vector3{-4, 0, -7 - 2 * Sine(t)}; });
    Rotate(*clip, SHOULDER_R, [](float t) { return Vector3{-4, 0, 7 + 2 * Sine(t)}; });
    // The same bend as ELBOW_REST in Character.cpp.
    Hold(*clip, ELBOW_L, {-14, 0, 0});
    Hold(*clip, ELBOW_R, {-14, 0, 0});
    return clip;
}

// Legs swing about the hips' x axis (negative is forward), the knee folds while its leg comes
// forward, the arms swing against the legs and the hips bob twice a stride.
enum class Way { Forward, Back, Right, Left };
std::shared_ptr<AnimationClip> Run(const char* name, Way way) {
    auto clip = std::make_shared<AnimationClip>(name, RUN_SECONDS);
    const bool side = way == Way::Right || way == Way::Left;
    const float stride = side ? 18 : way == Way::Back ? 30 : 38;
    // Sideways the legs also step out from the hips, never across each other.
    const float out = side ? 12 : 0;
    // Backwards the knee folds as the leg goes back, so the foot lifts behind.
    const float lift = way == Way::Back ? -1 : 1;
    // Half a cycle on, so the leg on the side of travel steps out first: at t = 0.25 running right
    // turns LEG_R out by 12, while running left turns LEG_L out by -12.
    const float phase = way == Way::Left ? 0.5f : 0;
    Rotate(*clip, LEG_L, [=](float t) {
        return Vector3{-stride * Sine(t + phase), 0, -out * std::max(0.0f, -Sine(t + phase))};
    });
    Rotate(*clip, LEG_R, [=](float t) {
        return Vector3{stride * Sine(t + phase), 0, out * std::max(0.0f, Sine(t + phase))};
    });
    // Cosine peaks as the leg passes under the hips. Running forward, the left knee is at 58 at t
    // = 0, when its leg is coming forward, and at 8 by t = 0.5, when it is going back.
    Rotate(*clip, KNEE_L, [=](float t) {
        return Vector3{8 + 50 * std::max(0.0f, lift * Cosine(t + phase)), 0, 0};
    });
    Rotate(*clip, KNEE_R, [=](float t) {
        return Vector3{8 + 50 * std::max(0.0f, -lift * Cosine(t + phase)), 0, 0};
    });
    const float arms = side ? 14 : way == Way::Back ? 18 : 32;
    Rotate(*clip, SHOULDER_L, [=](float t) { return Vector3{arms * Sine(t + phase), 0, -8}; });
    Rotate(*clip, SHOULDER_R, [=](float t) { return Vector3{-arms * Sine(t + phase), 0, 8}; });
    Hold(*clip, ELBOW_L, {-60, 0, 0});
    Hold(*clip, ELBOW_R, {-60, 0, 0});
    // The spine tips towards the way of travel: pitch 10 forward or -6 back, roll 6 to either
    // side.
    const float lean = way == Way::Forward ? 10 : way == Way::Back ? -6 : 3;
    const float roll = way == Way::Right ? -6 : way == Way::Left ? 6 : 0;
    Rotate(*clip, SPINE, [=](float t) { return Vector3{lean, 7 * Sine(t + phase), roll}; });
    // Height goes between 0.91 with the legs apart and 0.96 as they pass. The phase can be left
    // out, because half a cycle does not change the absolute cosine.
    Bob(*clip, [](float t) { return HIPS_HEIGHT - 0.04f + 0.05f * std::abs(Cosine(t)); });
    return clip;
}

// Wind up to the right, swing across the front (the hit), follow through to the left.
std::shared_ptr<AnimationClip> Chop() {
    auto clip = std::make_shared<AnimationClip>("chop", CHOP_SECONDS);
    // Must stay between 0.45 and 0.78 to keep the keys below in time order. The poses at 0 and 1
    // are equal, so repeated chops join without a jump.
    const float hit = CHOP_HIT;
    Keys(*clip, SPINE,
         {{0, {5, 35, 0}}, {0.45f, {5, 42, 0}}, {hit, {8, -5, 0}}, {0.78f, {6, -28, 0}}, {1, {5, 35, 0}}});
    Keys(*clip, HEAD,
         {{0, {0, -25, 0}}, {0.45f, {0, -30, 0}}, {hit, {5, 4, 0}}, {0.78f, {0, 20, 0}}, {1, {0, -25, 0}}});
    Keys(*clip, SHOULDER_R,
         {{0, {-80, 65, 0}},
          {0.45f, {-95, 75, 0}},
          {hit, {-75, 0, 0}},
          {0.78f, {-62, -35, 0}},
          {1, {-80, 65, 0}}});
    Keys(*clip, ELBOW_R,
         {{0, {-40, 0, 0}}, {0.45f, {-55, 0, 0}}, {hit, {-8, 0, 0}}, {0.78f, {-15, 0, 0}}, {1, {-40, 0, 0}}});
    Hold(*clip, SHOULDER_L, {-45, -20, -5});
    Hold(*clip, ELBOW_L, {-65, 0, 0});
    Hold(*clip, LEG_L, {-12, 0, -6});
    Hold(*clip, LEG_R, {10, 0, 6});
    Hold(*clip, KNEE_L, {14, 0, 0});
    Hold(*clip, KNEE_R, {16, 0, 0});
    // The body sinks with the blow, from 0.90 to 0.86 at the hit, and rises again by the end.
    clip->Position(BODY, 0, {0, HIPS_HEIGHT - 0.05f, 0})
        .Position(BODY, hit, {0, HIPS_HEIGHT - 0.09f, 0})
        .Position(BODY, 1, {0, HIPS_HEIGHT - 0.05f, 0});
    // Uses the same `hit` as the pose keys, so retiming the swing moves the event with it.
    clip->Event(hit, "InvokeBuildingEvent");
    return clip;
}

// Knocked onto the back, arms flung out.
std::shared_ptr<AnimationClip> Die() {
    auto clip = std::make_shared<AnimationClip>("die", 1.2f);
    // The drop and the backward tilt below share the times 0.35 and 0.7, which keeps the hips
    // sinking in step with the fall.
    clip->Position(BODY, 0, {0, HIPS_HEIGHT, 0})
        .Position(BODY, 0.35f, {0, 0.8f, -0.1f})
        .Position(BODY, 0.7f, {0, 0.35f, -0.3f})
        .Position(BODY, 1, {0, 0.22f, -0.35f});
    Keys(*clip, BODY, {{0, {0, 0, 0}}, {0.35f, {-20, 0, 0}}, {0.7f, {-80, 0, 0}}, {1, {-88, 0, 0}}});
    Keys(*clip, SPINE, {{0, {0, 0, 0}}, {1, {-6, 0, 0}}});
    Keys(*clip, HEAD, {{0, {0, 0, 0}}, {0.7f, {20, 0, 0}}, {1, {-10, 15, 0}}});
    // Arms and elbows start from about the idle pose, so a death while standing begins without a
    // jerk.
    Keys(*clip, SHOULDER_L, {{0, {0, 0, -7}}, {0.5f, {-40, 0, -40}}, {1, {-10, 0, -80}}});
    Keys(*clip, SHOULDER_R, {{0, {0, 0, 7}}, {0.5f, {-40, 0, 40}}, {1, {-10, 0, 80}}});
    Keys(*clip, ELBOW_L, {{0, {-14, 0, 0}}, {1, {-30, 0, 0}}});
    Keys(*clip, ELBOW_R, {{0, {-14, 0, 0}}, {1, {-30, 0, 0}}});
    Keys(*clip, LEG_L, {{0, {0, 0, 0}}, {1, {-10, 0, -10}}});
    Keys(*clip, LEG_R, {{0, {0, 0, 0}}, {1, {5, 0, 8}}});
    Keys(*clip, KNEE_L, {{0, {0, 0, 0}}, {1, {30, 0, 0}}});
    Keys(*clip, KNEE_R, {{0, {0, 0, 0}}, {1, {12, 0, 0}}});
    return clip;
}

} // namespace

// These names are plain strings, repeated in the blend and the transitions below; a rename has to
// reach them all.
void AddCharacterParameters(AnimatorController& graph) {
    graph.AddBool("Run");
    graph.AddFloat("MoveX");
    graph.AddFloat("MoveY");
    graph.AddTrigger("Die");
    graph.AddTrigger("TreeCut");
    graph.AddTrigger("Reset");
}

std::shared_ptr<const AnimatorController> MakeCharacterAnimator() {
    auto graph = std::make_shared<AnimatorController>("Character");
    AddCharacterParameters(*graph);

    graph->AddState(CharacterStates::IDLE, Idle());
    // One clip serves both the centre and straight ahead, so setting off forward, with MoveY going
    // from 0 to 1, does not change the gait.
    const auto forward = Run("runForward", Way::Forward);
    // The centre runs forward too: "Run" is only on while the body moves, and the direction floats
    // start from 0 as it sets off.
    graph->AddBlend2D(CharacterStates::RUN, "MoveX", "MoveY",
                      {{forward, {0, 0}},
                       {forward, {0, 1}},
                       {Run("runBack", Way::Back), {0, -1}},
                       {Run("runRight", Way::Right), {1, 0}},
                       {Run("runLeft", Way::Left), {-1, 0}}});
    graph->AddState(CharacterStates::CHOP, Chop());
    graph->AddState(CharacterStates::DIE, Die(), 1, false);

    graph->AddTransition(CharacterStates::IDLE, CharacterStates::RUN).WhenBool("Run", true).Blend(0.12f);
    graph->AddTransition(CharacterStates::RUN, CharacterStates::IDLE).WhenBool("Run", false).Blend(0.15f);
    for (const char* from : {CharacterStates::IDLE, CharacterStates::RUN})
        graph->AddTransition(from, CharacterStates::CHOP).WhenTrigger("TreeCut").Blend(0.15f);
    // Moving does not break off a chop: "Run" is not tested here, so a character already on the
    // move goes through IDLE first and then on to RUN.
    graph->AddTransition(CharacterStates::CHOP, CharacterStates::IDLE).WhenTrigger("Reset").Blend(0.15f);
    // Death can cut in from any state, a half-finished chop included, and no transition leads out
    // of DIE again.
    graph->AddAnyStateTransition(CharacterStates::DIE).WhenTrigger("Die").Blend(0.1f);
    return graph;
}

} // namespace content
