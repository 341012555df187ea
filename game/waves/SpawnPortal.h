#pragma once
// SpawnPortal: what a spawn point shows. Between waves its rim glows faintly and turns slowly; while its
// spawner places a wave's enemies it flares up and spins, then settles again. Only looks: it draws no
// random numbers and touches nothing the game reads.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Color.h"
#include "platform/render/Material.h"

#include <vector>

namespace platform {
class MeshRenderer;
class Transform;
} // namespace platform

class SpawnPortal : public platform::Behaviour {
public:
    static constexpr float IDLE_SPIN = 20;   // degrees a second
    static constexpr float OPEN_SPIN = 220;  // degrees a second
    static constexpr float SETTLE_TIME = 1;  // seconds from open back to idle
    static constexpr float RISE_TIME = 0.5f; // an enemy growing up out of the portal

    platform::Ref<platform::Transform> rim;                  // turned about its up axis
    std::vector<platform::Ref<platform::MeshRenderer>> glow; // lit by emission
    platform::Color idleGlow{0.25f, 0.08f, 0.45f, 1};
    platform::Color openGlow{0.95f, 0.45f, 1.0f, 1};

    void Open(float seconds); // flares for `seconds`, then settles
    bool IsOpen() const { return openLeft > 0; }
    float Glow() const { return level; } // 0 idle .. 1 open

    // Grows `body` (an enemy's figure) up out of the floor.
    static void Rise(platform::Transform& body);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void Light(float amount);

    platform::MaterialPropertyBlock block;
    float openLeft = 0;
    float level = 0;
};
