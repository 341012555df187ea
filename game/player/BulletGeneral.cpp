/*
 * Launches and retires a bullet that is reused instead of destroyed. Initialize has to follow the
 * placing of the bullet, because the flight direction is read from its current rotation. It also
 * starts the timeout that ends in DisableBullet, the same exit a hit takes early.
 */
#include "game/player/BulletGeneral.h"

#include "game/services/ParticleManager.h"
#include "game/waves/Enemy.h"
#include "platform/core/Delegate.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TrailRenderer.h"

void BulletGeneral::Initialize(float speed) {
    platform::Transform& self = GetTransform();
    if (platform::Rigidbody* body = GetComponent<platform::Rigidbody>())
        body->SetVelocity(self.Forward() * speed);
    if (platform::TrailRenderer* trail = GetComponent<platform::TrailRenderer>()) {
        // Old trail points would draw a streak from where the bullet last was to the muzzle.
        trail->Clear();
        trail->emitting = true;
    }
    // A bullet launched again while still in flight keeps only the newest timeout.
    CancelInvokes();
    Invoke(platform::Callback::Of<&BulletGeneral::DisableBullet>(this), LIFETIME);
}

void BulletGeneral::DisableBullet() {
    // After a hit the timeout is still pending and could switch off this bullet's next flight too
    // early.
    CancelInvokes();
    GetSceneObject().SetActive(false);
    if (platform::TrailRenderer* trail = GetComponent<platform::TrailRenderer>()) trail->emitting = false;
}

void BulletGeneral::OnTriggerEnter(platform::Collider& other) {
    // Two enemies entered in one step: only the first is hurt.
    if (!GetSceneObject().ActiveInHierarchy()) return;
    platform::SceneObject& hit = other.GetSceneObject();
    if (hit.tag != "Enemy") return;
    if (Enemy* enemy = hit.GetComponent<Enemy>()) enemy->DealDamage(DAMAGE);
    const platform::Transform& self = GetTransform();
    // The half turn about the up axis makes the effect face back along the flight path.
    if (ParticleManager* effects = ParticleManager::instance.Get())
        effects->PlayParticle(IMPACT_EFFECT, self.Position(),
                              self.Rotation() *
                                  platform::Quaternion::AngleAxis(180, platform::Vector3::Up()));
    DisableBullet();
}
