/*
 * Changes the gun's pose by parenting the holder to an anchor and bringing its local position and
 * rotation to zero, so the anchors alone define the poses.
 */
#include "game/player/GunPivot.h"

#include "platform/core/Transform.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

using platform::Quaternion;
using platform::Transform;
using platform::Vector3;

void GunPivot::OnStart() {
    Transform* holder = gun.Get();
    Transform* idle = idlePos.Get();
    // With either reference missing the holder stays as it is.
    if (!holder || !idle) return;
    holder->SetParent(idle, true);
    holder->SetLocalPosition(Vector3::Zero());
    holder->SetLocalRotation(Quaternion::Identity());
}

// A pose change still running is left to finish; the newer one ends last, at the new holder's origin.
void GunPivot::AimMode() {
    Transform* holder = gun.Get();
    Transform* aim = aimPos.Get();
    if (!holder || !aim) return;
    holder->SetParent(aim, true);
    // The zero goal is in the new parent's axes, hence the reparenting first. OutExpo covers about
    // 97 % of the way in the first half of the duration, so the gun is nearly on aim after 0.25
    // seconds.
    platform::Tween::LocalMove(*holder, Vector3::Zero(), POSE_DURATION).SetEase(platform::Ease::OutExpo);
    platform::Tween::LocalRotate(*holder, Vector3::Zero(), POSE_DURATION, platform::RotateMode::Fast)
        .SetEase(platform::Ease::OutExpo);
}

void GunPivot::IdleMode() {
    Transform* holder = gun.Get();
    Transform* idle = idlePos.Get();
    if (!holder || !idle) return;
    holder->SetParent(idle, true);
    platform::Tween::LocalMove(*holder, Vector3::Zero(), POSE_DURATION);
    platform::Tween::LocalRotate(*holder, Vector3::Zero(), POSE_DURATION, platform::RotateMode::Fast);
}
