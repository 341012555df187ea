/*
 * Flash writes the glow once and starts a countdown; OnFrame runs it down and writes black once,
 * on the frame it reaches zero.
 */
#include "game/services/HitFlash.h"

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"

namespace {
constexpr const char* GLOW = "_EmissionColor";
}

void HitFlash::OnCreate() {
    std::vector<platform::MeshRenderer*> found;
    GetSceneObject().GetComponentsInChildren<platform::MeshRenderer>(found, true);
    parts.assign(found.begin(), found.end());
    // Every part gets the key now, so a flash only changes a value.
    Glow(platform::Color::Black());
}

void HitFlash::Flash() {
    // A hit during a flash restarts the full time instead of adding to it.
    left = FLASH_TIME;
    Glow(flashColor);
}

void HitFlash::OnFrame() {
    if (left <= 0) return;
    left -= platform::Time::DeltaTime();
    if (left <= 0) Glow(platform::Color::Black());
}

void HitFlash::Glow(platform::Color color) {
    for (const platform::Ref<platform::MeshRenderer>& ref : parts) {
        platform::MeshRenderer* part = ref.Get();
        if (!part) continue;
        // Loads this part's own properties first, so the shared block doesn't carry over the
        // previous part's values.
        part->GetPropertyBlock(block);
        block.SetColor(GLOW, color);
        part->SetPropertyBlock(block);
    }
}
