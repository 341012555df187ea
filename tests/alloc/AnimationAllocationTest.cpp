// Animated characters in steady state allocate nothing: blends driven by floats, transitions on
// triggers with cross-fades, clip events calling back, and hand IK and look-at set every frame.
#include "bench/support/CountingAllocator.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace platform;

constexpr float FRAME = 1.0f / 60.0f;

// Runs in circles, chops every second, reaches for a point and watches it.
class Driver : public Behaviour {
public:
    int swings = 0;
    void OnSwing() { ++swings; }

protected:
    void OnCreate() override {
        animator = GetComponent<Animator>();
        animator->RegisterEvent("InvokeBuildingEvent", Callback::Of<&Driver::OnSwing>(this));
    }
    void OnFrame() override {
        t += FRAME;
        animator->SetFloat("MoveX", Mathf::Sin(t));
        animator->SetFloat("MoveY", Mathf::Cos(t));
        if (++frames % 60 == 0) animator->SetTrigger("Chop");
    }
    void OnIK() override {
        const Vector3 goal = GetTransform().TransformPoint({-0.6f, 1.1f + 0.1f * Mathf::Sin(t), 0.3f});
        animator->SetIKPosition(IKGoal::LeftHand, goal);
        animator->SetIKPositionWeight(IKGoal::LeftHand, 1);
        animator->SetLookAtPosition(goal);
        animator->SetLookAtWeight(0.5f);
    }

private:
    Animator* animator = nullptr;
    float t = 0;
    int frames = 0;
};

std::shared_ptr<AnimatorController> MakeGraph() {
    auto graph = std::make_shared<AnimatorController>("Runner");
    graph->AddFloat("MoveX");
    graph->AddFloat("MoveY");
    graph->AddTrigger("Chop");
    const auto at = [](const char* name, float x, float z) {
        auto clip = std::make_shared<AnimationClip>(name, 0.8f);
        clip->Position("Body", 0, {x, 1, z})
            .Position("Body", 0.5f, {x, 1.1f, z})
            .Position("Body", 1, {x, 1, z});
        clip->RotationEuler("Body/LegL", 0, {-30, 0, 0}).RotationEuler("Body/LegL", 1, {30, 0, 0});
        return clip;
    };
    graph->AddBlend2D("Run", "MoveX", "MoveY",
                      {{at("idle", 0, 0), {0, 0}},
                       {at("right", 0.1f, 0), {1, 0}},
                       {at("left", -0.1f, 0), {-1, 0}},
                       {at("forward", 0, 0.1f), {0, 1}},
                       {at("back", 0, -0.1f), {0, -1}}});
    auto chop = std::make_shared<AnimationClip>("chop", 0.5f);
    chop->RotationEuler("Body/ArmR", 0, {0, 0, 0}).RotationEuler("Body/ArmR", 0.5f, {-90, 0, 0});
    chop->RotationEuler("Body/ArmR", 1, {0, 0, 0}).Event(0.5f, "InvokeBuildingEvent");
    graph->AddState("Chop", chop, 1, false);
    graph->AddTransition("Run", "Chop").WhenTrigger("Chop").Blend(0.1f);
    graph->AddTransition("Chop", "Run").ExitTime(1).Blend(0.1f);
    return graph;
}

TEST(AnimationAllocation, AnimatedCharactersAllocateNothingAfterWarmUp) {
    Engine engine;
    const auto graph = MakeGraph();
    std::vector<Driver*> drivers;
    for (int i = 0; i < 50; ++i) {
        SceneObject* hero = SceneObject::Create("Hero");
        hero->GetTransform().SetPosition({static_cast<float>(i), 0, 0});
        Transform& body = SceneObject::Create("Body", &hero->GetTransform())->GetTransform();
        body.SetLocalPosition({0, 1, 0});
        SceneObject::Create("Head", &body)->GetTransform().SetLocalPosition({0, 0.6f, 0});
        SceneObject::Create("LegL", &body)->GetTransform().SetLocalPosition({-0.2f, -0.5f, 0});
        SceneObject::Create("ArmR", &body)->GetTransform().SetLocalPosition({0.5f, 0.5f, 0});
        Transform& arm = SceneObject::Create("ArmL", &body)->GetTransform();
        arm.SetLocalPosition({-0.5f, 0.5f, 0});
        Transform& elbow = SceneObject::Create("ElbowL", &arm)->GetTransform();
        elbow.SetLocalPosition({0, -0.4f, 0});
        SceneObject::Create("HandL", &elbow)->GetTransform().SetLocalPosition({0, -0.4f, 0.05f});
        auto* animator = hero->AddComponent<Animator>();
        animator->SetController(graph);
        animator->SetArm(IKGoal::LeftHand, "Body/ArmL", "Body/ArmL/ElbowL", "Body/ArmL/ElbowL/HandL");
        animator->SetHead("Body/Head");
        drivers.push_back(hero->AddComponent<Driver>());
    }
    for (int i = 0; i < 120; ++i)
        engine.RunFrame(FRAME);
    const int swingsBefore = drivers[0]->swings;

    bench::AllocationScope scope;
    for (int i = 0; i < 600; ++i)
        engine.RunFrame(FRAME);
    EXPECT_EQ(scope.Count(), 0u) << "allocations over 600 frames";
    EXPECT_EQ(drivers[0]->swings - swingsBefore, 10) << "a chop swing every second, counted";
}

} // namespace
