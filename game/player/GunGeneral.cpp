/*
 * Fires one pooled bullet per call, provided the cooldown has passed and the gun has its data, a
 * muzzle and a pool to draw from. Callers may ask on every physics step, as the player does while
 * aiming; lastFire sets the pace.
 */
#include "game/player/GunGeneral.h"

#include "game/flow/DataManager.h"
#include "game/player/BulletGeneral.h"
#include "game/services/ParticleManager.h"
#include "game/services/PoolManager.h"
#include "game/services/SoundManager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"

namespace {
constexpr int BULLET_POOL = 0;
constexpr int MUZZLE_FLASH = 1;
} // namespace

void GunGeneral::Fire() {
    const GunScriptable* data = gunProperties.get();
    platform::Transform* muzzle = firePoint.Get();
    PoolManager* pools = PoolManager::instance.Get();
    if (!data || !muzzle || !pools) return;
    const float now = static_cast<float>(platform::Time::Now());
    // Tested before the pool is touched, so a refused call takes no bullet. With lastFire at 10
    // and a cooldown of 0.25, the next shot needs a time above 10.25.
    if (!(now > lastFire + data->fireCooldown)) return;

    platform::Transform* bullet = pools->GetObjFromPool(BULLET_POOL);
    if (!bullet) return;
    bullet->SetPositionAndRotation(muzzle->Position(), muzzle->Rotation());
    if (BulletGeneral* general = bullet->GetSceneObject().GetComponent<BulletGeneral>())
        general->Initialize(data->bulletSpeed);

    if (ParticleManager* effects = ParticleManager::instance.Get())
        effects->PlayParticle(MUZZLE_FLASH, muzzle->Position(), muzzle->Rotation());
    if (!shotSound.empty()) OrvoTemplate::SoundManager::PlayShared(shotSound);
    OrvoTemplate::DataManager::Vibrate(platform::HapticTypes::Selection);
    // Set only after a bullet was found, so an empty pool costs no cooldown and the next call
    // tries again.
    lastFire = now;
}
