#pragma once
// A running engine with a small hand-built rig ("Hero": a body, a head and a left arm of shoulder,
// elbow and hand) carrying an Animator, and helpers to play it through real frames.
#include "platform/animation/AnimationClip.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <memory>

namespace animtest {

using testing_support::Near;
using testing_support::SameRotation;

constexpr float FRAME = 1 / 60.f;

class AnimatorFixture : public testing::Test {
protected:
    AnimatorFixture() {
        platform::Log::SetEcho(false);
        hero = platform::SceneObject::Create("Hero");
        body = &Child(hero->GetTransform(), "Body", {0, 1, 0});
        head = &Child(*body, "Head", {0, 0.6f, 0});
        shoulder = &Child(*body, "ArmL", {-0.5f, 0.5f, 0});
        elbow = &Child(*shoulder, "ElbowL", {0, -0.4f, 0});
        hand = &Child(*elbow, "HandL", {0, -0.4f, 0.05f});
        animator = hero->AddComponent<platform::Animator>();
        graph = std::make_shared<platform::AnimatorController>("Hero");
    }
    ~AnimatorFixture() override { platform::Log::SetEcho(true); }

    static platform::Transform& Child(platform::Transform& parent, const char* name,
                                      platform::Vector3 local) {
        platform::Transform& t = platform::SceneObject::Create(name, &parent)->GetTransform();
        t.SetLocalPosition(local);
        return t;
    }
    void Frames(int count, float dt = FRAME) {
        for (int i = 0; i < count; ++i)
            engine.RunFrame(dt);
    }
    // Plays the graph built so far.
    void Start() { animator->SetController(graph); }
    // A clip of `seconds` that moves the body from x = 0 to x = `to` over one pass.
    static std::shared_ptr<platform::AnimationClip> Slide(const char* name, float to, float seconds = 1) {
        auto clip = std::make_shared<platform::AnimationClip>(name, seconds);
        clip->Position("Body", 0, {0, 1, 0}).Position("Body", 1, {to, 1, 0});
        return clip;
    }
    // A clip that holds the body at height y.
    static std::shared_ptr<platform::AnimationClip> Hold(const char* name, float y, float seconds = 1) {
        auto clip = std::make_shared<platform::AnimationClip>(name, seconds);
        clip->Position("Body", 0, {0, y, 0});
        return clip;
    }

    platform::Engine engine;
    platform::SceneObject* hero = nullptr;
    platform::Transform* body = nullptr;
    platform::Transform* head = nullptr;
    platform::Transform* shoulder = nullptr;
    platform::Transform* elbow = nullptr;
    platform::Transform* hand = nullptr;
    platform::Animator* animator = nullptr;
    std::shared_ptr<platform::AnimatorController> graph;
};

} // namespace animtest
