/*
 * Spreads the placing of a wave's enemies over time with a routine. Spawn starts one routine per
 * call, which loads the template once and then places a clone per turn until the amount is reached
 * or the parent is gone.
 */
#include "game/waves/EnemySpawner.h"

#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

void EnemySpawner::Spawn(int amount, platform::Transform& spawnParent) {
    if (amount <= 0) return;
    StartRoutine(SpawnEnemies(amount, &spawnParent));
}

platform::Routine EnemySpawner::SpawnEnemies(int amount, platform::Ref<platform::Transform> spawnParent) {
    const platform::WaitFor interval = platform::Wait(SPAWN_INTERVAL);
    const platform::SceneObject* enemy = platform::Resources::Load(enemyPath);
    if (!enemy) {
        platform::Log::Error("No enemy template at \"" + enemyPath + "\"; the spawner places nothing", this);
        co_return;
    }
    for (int i = 0; i < amount; ++i) {
        // Looked up again each turn, since the parent may be destroyed while the routine waits.
        platform::Transform* parent = spawnParent.Get();
        if (!parent) co_return; // the wave's parent went away: nowhere to count them
        const platform::Transform& point = spawnPoint.Get() ? *spawnPoint.Get() : GetTransform();
        const platform::Vector2 c = platform::Random::InsideUnitCircle();
        // The circle's y becomes world z, keeping the point's height: (0.6, -0.8) with radius 5
        // gives an offset of (3, 0, -4).
        const platform::Vector3 at =
            point.Position() + platform::Vector3{c.x * spawnRadius, 0, c.y * spawnRadius};
        platform::Instantiate(*enemy, at, point.Rotation(), parent);
        co_await interval;
    }
}
