#pragma once
// EnemySpawner: places a wave's enemies for one spawn point, one every 0.1 s at random points of a disc
// around it, as children of the wave's spawn parent. The enemies are clones of the templates the wave
// names (`enemyPath`, the default kind, unless it names another), toughened by the wave's Toughness.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

#include <string>
#include <vector>

namespace platform {
class Transform;
}

class EnemySpawner : public platform::Behaviour {
public:
    static constexpr float SPAWN_INTERVAL = 0.1f;

    // So many of the template at `path`, placed in the order given.
    struct Order {
        std::string path;
        int amount = 0;
    };
    // What later times round the wave table multiply an enemy's numbers by.
    struct Toughness {
        float health = 1, speed = 1, damage = 1;
    };

    std::string enemyPath; // resource path of the enemy template
    platform::Ref<platform::Transform> spawnPoint;
    float spawnRadius = 1; // world units
    std::string riseChild; // the part of each enemy that grows up out of the portal; none when empty

    void Spawn(int amount, platform::Transform& spawnParent); // of the default kind, untoughened
    void Spawn(std::vector<Order> orders, platform::Transform& spawnParent, Toughness toughness);

private:
    platform::Routine SpawnEnemies(std::vector<Order> orders, platform::Ref<platform::Transform> spawnParent,
                                   Toughness toughness);
};
