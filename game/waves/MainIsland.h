#pragma once
// MainIsland: raises the bridge at every wave start and lets it fall back, bouncing, at the wave's end;
// the bridge's collider object is active from the start until the bridge is down again.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class SceneObject;
class Transform;
} // namespace platform

class MainIsland : public platform::Behaviour {
public:
    static constexpr float RAISE_DURATION = 0.5f;
    static constexpr float RAISED_ANGLE = -75; // degrees about world x

    platform::Ref<platform::Transform> bridge;
    platform::Ref<platform::SceneObject> bridgeCollider;

protected:
    void OnStart() override;

private:
    void OnWaveStart();
    void OnWaveEnd();
    void BridgeDown();
};
