/*
 * Places the camera late in the frame: it takes off last frame's shake, glides towards the goal
 * position, turns towards the look point and adds a new shake offset. The goals come from
 * calculatePos and calculateRot, which ResetCamera also uses to jump there at once. The two point
 * helpers at the end stand apart from this and bring points behind a camera to its front.
 */
#include "game/input/CameraManager.h"

#include "platform/core/Instance.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector4.h"

#include <cmath>

namespace OrvoTemplate {

using platform::Quaternion;
using platform::Vector3;

void CameraManager::OnCreate() {
    platform::RegisterInstance(instance, *this);
    cam = GetComponent<platform::Camera>();
}

void CameraManager::OnStart() {
    if (resetAtStart) ResetCamera();
}

void CameraManager::ResetCamera() {
    // Position goes first because calculateRot measures the direction from where the camera stands
    // now.
    if (target) GetTransform().SetPosition(calculatePos());
    if (lookTarget) GetTransform().SetRotation(calculateRot());
}

Vector3 CameraManager::calculatePos() {
    const platform::Transform* follow = target.Get();
    if (!follow) return GetTransform().Position();
    const Vector3 origin = follow->Position();
    const Vector3 base = origin + globalOffset + follow->Rotation() * localOffset;
    // The push runs along the line from target to camera. An offset of (0, 3, -4) has length 5, so
    // an extraDistance of 5 doubles it to (0, 6, -8).
    if (extraDistance > 0) return base + (base - origin).Normalized() * extraDistance;
    return base;
}

Quaternion CameraManager::calculateRot() {
    const platform::Transform* look = lookTarget.Get();
    if (!look) return GetTransform().Rotation();
    const Vector3 point = look->Position() + lookGlobalOffset + look->Rotation() * lookLocalOffset;
    return Quaternion::LookRotation(point - GetTransform().Position(), Vector3::Up());
}

void CameraManager::Shake(float seconds, float size) {
    // Written as negated comparisons so that NaN is refused too. A positive shakeTime also keeps
    // the division in OnLateFrame valid.
    if (!(seconds > 0) || !(size > 0)) return;
    shakeLeft = shakeTime = seconds;
    shakeSize = size;
}

void CameraManager::OnLateFrame() {
    const float dt = platform::Time::DeltaTime();
    platform::Transform& transform = GetTransform();
    // Without this the follow would start from the shaken position and the shake would leak into
    // the glide.
    if (shakeOffset != Vector3::Zero()) {
        transform.SetPosition(transform.Position() - shakeOffset);
        shakeOffset = Vector3::Zero();
    }
    if (target) {
        // Clamped so that a long frame lands on the goal instead of overshooting it.
        const float t = platform::Mathf::Clamp01(dt * moveLerpSpeed);
        const Vector3 current = transform.Position();
        transform.SetPosition(current + (calculatePos() - current) * t);
    }
    if (lookTarget)
        transform.SetRotation(Quaternion::Lerp(transform.Rotation(), calculateRot(), dt * lookLerpSpeed));
    if (shakeLeft > 0) {
        shakeLeft = platform::Mathf::Max(0.0f, shakeLeft - dt);
        // Two unrelated wobbles sideways and up, fading out linearly.
        const float t = shakeTime - shakeLeft;
        // With a shake of 0.5 s and 0.4 s left this is 0.8; in the last frame it is 0, so the
        // shake ends without a jump.
        const float fade = shakeLeft / shakeTime;
        shakeOffset =
            (transform.Right() * std::sin(t * 91.0f) + transform.Up() * std::sin(t * 67.0f + 1.3f)) *
            (shakeSize * fade);
        transform.SetPosition(transform.Position() + shakeOffset);
    }
}

Vector3 CameraManager::CalculateWorldPosition(Vector3 position, const platform::Camera& camera) const {
    const platform::Transform& view = camera.GetTransform();
    const Vector3 forward = view.Forward();
    const Vector3 offset = position - view.Position();
    if (Vector3::Dot(forward, offset.Normalized()) > 0) return position;
    const float behind = Vector3::Dot(forward, offset);
    // A point 10 units behind has behind = -10, so it moves 10.1 forward and ends 0.1 in front.
    return view.Position() + offset - forward * behind * 1.01f;
}

Vector3 CameraManager::GetFrontVector(Vector3 position, const platform::Camera& camera) {
    const platform::Vector4 q = camera.WorldToCameraMatrix() * platform::Vector4(position, 1);
    // This engine's camera space looks down +z, so a positive depth is in front.
    if (q.z > 0) return position;
    // The flip acts in camera space before the way back to the world: a depth of -4 becomes 4,
    // while the sideways and vertical parts stay.
    const platform::Matrix4x4 mirror = camera.CameraToWorldMatrix() * platform::Matrix4x4::Scale({1, 1, -1});
    const platform::Vector4 front = mirror * q;
    return {front.x, front.y, front.z};
}

} // namespace OrvoTemplate
