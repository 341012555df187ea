#pragma once
// AnimationSystem: the engine's animation pass. One exists per Engine, made when it starts. In the
// Animation phase every active, enabled Animator advances (states, transitions, clip events, pose);
// in the IK phase, after the behaviours' OnIK, each applies its hand goals and look-at.
#include "platform/core/Engine.h"

namespace platform {

class AnimationSystem final : public EngineSystem {
public:
    static constexpr BuiltInSystem BUILT_IN = BuiltInSystem::Animation;

    static AnimationSystem* Find(); // the running engine's; none when no engine runs

    void RunPhase(FramePhase phase, const Clock& clock) override;
};

} // namespace platform
