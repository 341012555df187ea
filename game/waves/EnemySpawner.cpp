#include "game/waves/EnemySpawner.h"

void EnemySpawner::Spawn(int, platform::Transform&) {}
platform::Routine EnemySpawner::SpawnEnemies(int, platform::Ref<platform::Transform>) {
    co_return;
}
