/*
 * Turns a countdown into one number, level, and drives both the rim's spin and the emission colour
 * from it. Open does nothing but extend the countdown; the frame step then moves level and
 * repaints the glow when it changed. Rise keeps no state here and works on the transform it is
 * given.
 */
#include "game/waves/SpawnPortal.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quaternion.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"

using platform::Mathf;
using platform::Vector3;

void SpawnPortal::OnCreate() {
    Light(0);
}

void SpawnPortal::Open(float seconds) {
    // Overlapping calls don't add up: Open(2) with 3 seconds left keeps 3.
    openLeft = Mathf::Max(openLeft, seconds);
}

void SpawnPortal::OnFrame() {
    const float dt = platform::Time::DeltaTime();
    const float before = level;
    if (openLeft > 0) {
        openLeft -= dt;
        // A full flare takes a sixth of a second.
        level = Mathf::Min(1.0f, level + dt * 6);
    } else {
        level = Mathf::Max(0.0f, level - dt / SETTLE_TIME);
    }
    if (level != before) Light(level);
    if (platform::Transform* turning = rim.Get())
        turning->SetLocalRotation(
            turning->LocalRotation() *
            platform::Quaternion::AngleAxis(Mathf::Lerp(IDLE_SPIN, OPEN_SPIN, level) * dt, Vector3::Up()));
}

void SpawnPortal::Light(float amount) {
    const platform::Color c = platform::Color::Lerp(idleGlow, openGlow, amount);
    for (const platform::Ref<platform::MeshRenderer>& ref : glow) {
        platform::MeshRenderer* part = ref.Get();
        if (!part) continue;
        part->GetPropertyBlock(block);
        block.SetColor("_EmissionColor", c);
        part->SetPropertyBlock(block);
    }
}

void SpawnPortal::Rise(platform::Transform& body) {
    // A growth still running must end first, or its half-grown scale would be read as the full
    // size.
    platform::Tween::Complete(body);
    // Figures come in sizes: grow back to the one it was built with.
    const platform::Vector3 full = body.LocalScale();
    body.SetLocalScale({0.5f * full.x, 0.05f * full.y, 0.5f * full.z});
    platform::Tween::Scale(body, full, RISE_TIME).SetEase(platform::Ease::OutBack);
}
