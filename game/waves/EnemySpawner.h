#pragma once
// EnemySpawner: places a wave's enemies for one spawn point, one every 0.1 s at random points of a disc
// around it, as children of the wave's spawn parent. The enemies are clones of the template at
// `enemyPath`, which the level's content sets from the enemies' data.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <string>

namespace platform {
class Transform;
}

class EnemySpawner : public platform::Behaviour {
public:
    static constexpr float SPAWN_INTERVAL = 0.1f;

    std::string enemyPath; // resource path of the enemy template
    platform::Ref<platform::Transform> spawnPoint;
    float spawnRadius = 1; // world units

    void Spawn(int amount, platform::Transform& spawnParent);

private:
    platform::Routine SpawnEnemies(int amount, platform::Ref<platform::Transform> spawnParent);
};
