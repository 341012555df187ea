#pragma once
// HitFlash: a body that flashes white for a moment when it is hit: every mesh under the object glows
// through its property block, then goes back to no glow. The blocks are kept, so flashing again costs
// no allocation.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"

#include <vector>

namespace platform {
class MeshRenderer;
}

class HitFlash : public platform::Behaviour {
public:
    static constexpr float FLASH_TIME = 0.1f; // seconds

    platform::Color flashColor = platform::Color::White();

    void Flash();
    bool IsFlashing() const { return left > 0; }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    void Glow(platform::Color color);

    std::vector<platform::Ref<platform::MeshRenderer>> parts;
    platform::MaterialPropertyBlock block; // reused for every part
    float left = 0;
};
