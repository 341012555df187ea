/*
 * Puts the animation system into the engine and registers it for two phases. In both phases it
 * walks the scene's animators: Advance writes the pose from the clips, and ApplyIK then bends that
 * pose.
 */
#include "platform/animation/AnimationSystem.h"

#include "platform/animation/Animator.h"
#include "platform/core/Scene.h"

namespace platform {

const BuiltInSystemMaker animationMaker(BuiltInSystem::Animation, [] {
    auto system = std::make_unique<AnimationSystem>();
    // Registering before the move is fine: moving the unique_ptr leaves the object at the same
    // address.
    Engine::Current().RegisterPhase(*system, FramePhase::Animation);
    Engine::Current().RegisterPhase(*system, FramePhase::IK);
    return std::unique_ptr<EngineSystem>(std::move(system));
});

AnimationSystem* AnimationSystem::Find() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->BuiltIn<AnimationSystem>() : nullptr;
}

void AnimationSystem::RunPhase(FramePhase phase, const Clock& clock) {
    Scene& scene = Engine::Current().GetScene();
    for (Animator* animator : scene.ComponentsOf<Animator>()) {
        if (!animator->IsActiveAndEnabled()) continue;
        if (phase == FramePhase::Animation)
            animator->Advance(clock.deltaTime);
        else if (phase == FramePhase::IK)
            animator->ApplyIK();
    }
}

} // namespace platform
