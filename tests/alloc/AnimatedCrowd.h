/*
 * Builds animated heroes in code and drives them with fixed, repeatable input. MakeGraph makes the
 * controller, Build creates heroes whose child names match the paths in its clips, and each Driver
 * then feeds its own Animator. Parameter, event and path strings tie the three together, so a
 * rename in one place must be made in the others.
 */
#pragma once
// A crowd of animated characters: each plays a 2D run blend driven by floats, chops on a trigger with
// cross-fades and a clip event, and sets a hand IK goal and a look-at every frame. Shared by the
// allocation test and the animation bench so both measure the same thing.
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"

#include <memory>
#include <vector>

namespace animatedcrowd {

// Driver advances its own time by this step and ignores the engine's clock, so callers should run
// frames of the same length.
constexpr float FRAME = 1.0f / 60.0f;

// Runs in circles, chops every second, reaches for a point and watches it.
class Driver : public platform::Behaviour {
public:
    // Raised by the chop clip's event, not by the trigger, so it shows that the clip really played
    // past its middle.
    int swings = 0;
    void OnSwing() { ++swings; }

protected:
    void OnCreate() override {
        animator = GetComponent<platform::Animator>();
        // The name must equal the one given to the event in MakeGraph's chop clip.
        animator->RegisterEvent("InvokeBuildingEvent", platform::Callback::Of<&Driver::OnSwing>(this));
    }
    void OnFrame() override {
        t += FRAME;
        // The pair stays on the unit circle: about (0, 1), forward, at the start and (1, 0),
        // right, after 1.57 s. A full turn takes some 377 frames.
        animator->SetFloat("MoveX", platform::Mathf::Sin(t));
        animator->SetFloat("MoveY", platform::Mathf::Cos(t));
        // Fires on frames 60, 120 and so on, so any 600 frames in a row hold ten triggers.
        if (++frames % 60 == 0) animator->SetTrigger("Chop");
    }
    void OnIK() override {
        using platform::IKGoal;
        // A point in the hero's space whose height sways between 1.0 and 1.2, so the IK target
        // moves each frame. With Body at rest it lies at most about 0.6 from the shoulder, within
        // the arm's 0.8 reach.
        const platform::Vector3 goal =
            GetTransform().TransformPoint({-0.6f, 1.1f + 0.1f * platform::Mathf::Sin(t), 0.3f});
        animator->SetIKPosition(IKGoal::LeftHand, goal);
        animator->SetIKPositionWeight(IKGoal::LeftHand, 1);
        animator->SetLookAtPosition(goal);
        animator->SetLookAtWeight(0.5f);
    }

private:
    platform::Animator* animator = nullptr;
    float t = 0;
    int frames = 0;
};

inline std::shared_ptr<platform::AnimatorController> MakeGraph() {
    using platform::AnimationClip;
    auto graph = std::make_shared<platform::AnimatorController>("Runner");
    graph->AddFloat("MoveX");
    graph->AddFloat("MoveY");
    graph->AddTrigger("Chop");
    // All five run clips key the same three paths and differ only in Body's offset. Their Body
    // height starts from 1, the rest height Build gives it, and the first and last Body keys
    // match.
    const auto at = [](const char* name, float x, float z) {
        auto clip = std::make_shared<AnimationClip>(name, 0.8f);
        clip->Position("Body", 0, {x, 1, z})
            .Position("Body", 0.5f, {x, 1.1f, z})
            .Position("Body", 1, {x, 1, z});
        clip->RotationEuler("Body/LegL", 0, {-30, 0, 0}).RotationEuler("Body/LegL", 1, {30, 0, 0});
        clip->RotationEuler("Body/LegR", 0, {30, 0, 0}).RotationEuler("Body/LegR", 1, {-30, 0, 0});
        return clip;
    };
    // Idle sits in the centre and the others at distance 1, on the circle Driver follows; at
    // (0.71, 0.71) the input is midway between right and forward.
    graph->AddBlend2D("Run", "MoveX", "MoveY",
                      {{at("idle", 0, 0), {0, 0}},
                       {at("right", 0.1f, 0), {1, 0}},
                       {at("left", -0.1f, 0), {-1, 0}},
                       {at("forward", 0, 0.1f), {0, 1}},
                       {at("back", 0, -0.1f), {0, -1}}});
    auto chop = std::make_shared<AnimationClip>("chop", 0.5f);
    chop->RotationEuler("Body/ArmR", 0, {0, 0, 0}).RotationEuler("Body/ArmR", 0.5f, {-90, 0, 0});
    // The event sits at the same key time as the arm's -90 degree peak.
    chop->RotationEuler("Body/ArmR", 1, {0, 0, 0}).Event(0.5f, "InvokeBuildingEvent");
    graph->AddState("Chop", chop, 1, false);
    graph->AddTransition("Run", "Chop").WhenTrigger("Chop").Blend(0.1f);
    // Needs no trigger. Chop must return to Run by itself, because only Run has a transition that
    // answers the next trigger.
    graph->AddTransition("Chop", "Run").ExitTime(1).Blend(0.1f);
    return graph;
}

// `count` characters on a grid, sharing one graph; with `animated` false their animators are off.
inline std::vector<Driver*> Build(int count, bool animated = true) {
    using platform::SceneObject;
    using platform::Transform;
    // Made once outside the loop, so the number of clips does not grow with `count`.
    const auto graph = MakeGraph();
    std::vector<Driver*> drivers;
    for (int i = 0; i < count; ++i) {
        SceneObject* hero = SceneObject::Create("Hero");
        // Twenty to a row, 2 units apart; the integer division picks the row, so hero 23 stands at
        // (6, 0, 2).
        hero->GetTransform().SetPosition({static_cast<float>(i % 20) * 2, 0, static_cast<float>(i / 20) * 2});
        Transform& body = SceneObject::Create("Body", &hero->GetTransform())->GetTransform();
        body.SetLocalPosition({0, 1, 0});
        SceneObject::Create("Head", &body)->GetTransform().SetLocalPosition({0, 0.6f, 0});
        SceneObject::Create("LegL", &body)->GetTransform().SetLocalPosition({-0.2f, -0.5f, 0});
        SceneObject::Create("LegR", &body)->GetTransform().SetLocalPosition({0.2f, -0.5f, 0});
        SceneObject::Create("ArmR", &body)->GetTransform().SetLocalPosition({0.5f, 0.5f, 0});
        Transform& arm = SceneObject::Create("ArmL", &body)->GetTransform();
        arm.SetLocalPosition({-0.5f, 0.5f, 0});
        Transform& elbow = SceneObject::Create("ElbowL", &arm)->GetTransform();
        elbow.SetLocalPosition({0, -0.4f, 0});
        // The small z offset keeps the resting arm from being perfectly straight.
        SceneObject::Create("HandL", &elbow)->GetTransform().SetLocalPosition({0, -0.4f, 0.05f});
        auto* animator = hero->AddComponent<platform::Animator>();
        animator->SetController(graph);
        animator->SetArm(platform::IKGoal::LeftHand, "Body/ArmL", "Body/ArmL/ElbowL",
                         "Body/ArmL/ElbowL/HandL");
        animator->SetHead("Body/Head");
        // Only the Animator is switched off; Driver stays enabled and goes on setting parameters.
        animator->SetEnabled(animated);
        // Added after the Animator, which Driver's OnCreate looks up and uses without a null
        // check.
        drivers.push_back(hero->AddComponent<Driver>());
    }
    return drivers;
}

} // namespace animatedcrowd
