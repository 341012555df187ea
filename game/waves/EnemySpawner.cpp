#include "game/waves/EnemySpawner.h"

#include "game/waves/Enemy.h"
#include "game/waves/SpawnPortal.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

void EnemySpawner::Spawn(int amount, platform::Transform& spawnParent) {
    Spawn({{enemyPath, amount}}, spawnParent, {});
}

void EnemySpawner::Spawn(std::vector<Order> orders, platform::Transform& spawnParent, Toughness toughness) {
    int total = 0;
    for (const Order& order : orders)
        total += order.amount > 0 ? order.amount : 0;
    if (total <= 0) return;
    if (const platform::Transform* point = spawnPoint.Get())
        if (SpawnPortal* portal = point->GetSceneObject().GetComponent<SpawnPortal>())
            portal->Open(static_cast<float>(total) * SPAWN_INTERVAL + SpawnPortal::RISE_TIME);
    StartRoutine(SpawnEnemies(std::move(orders), &spawnParent, toughness));
}

platform::Routine EnemySpawner::SpawnEnemies(std::vector<Order> orders,
                                             platform::Ref<platform::Transform> spawnParent,
                                             Toughness toughness) {
    const platform::WaitFor interval = platform::Wait(SPAWN_INTERVAL);
    for (const Order& order : orders) {
        if (order.amount <= 0) continue;
        const platform::SceneObject* enemy = platform::Resources::Load(order.path);
        if (!enemy) {
            platform::Log::Error("No enemy template at \"" + order.path + "\"; the spawner places none of it",
                                 this);
            continue;
        }
        for (int i = 0; i < order.amount; ++i) {
            platform::Transform* parent = spawnParent.Get();
            if (!parent) co_return; // the wave's parent went away: nowhere to count them
            const platform::Transform& point = spawnPoint.Get() ? *spawnPoint.Get() : GetTransform();
            const platform::Vector2 c = platform::Random::InsideUnitCircle();
            const platform::Vector3 at =
                point.Position() + platform::Vector3{c.x * spawnRadius, 0, c.y * spawnRadius};
            platform::SceneObject* placed = platform::Instantiate(*enemy, at, point.Rotation(), parent);
            if (placed && !riseChild.empty())
                if (platform::Transform* body = placed->GetTransform().Find(riseChild))
                    SpawnPortal::Rise(*body);
            // The first time round the table leaves the enemies exactly as their templates made them.
            const bool tougher = toughness.health != 1 || toughness.speed != 1 || toughness.damage != 1;
            if (Enemy* placedEnemy = tougher && placed ? placed->GetComponent<Enemy>() : nullptr)
                placedEnemy->Toughen(toughness.health, toughness.speed, toughness.damage);
            co_await interval;
        }
    }
}
