#pragma once
// The enemy templates, one per kind of the enemies' data (EnemyDef) at the path the kind names: a
// hunched, spiky dark-purple creature with glowing eyes, horns and big clawed fists, nothing like the
// character in cap and red shirt. Its root carries the tag "Enemy", the enemy layer, a kinematic body
// with the capsule below (so bullets' triggers, the player's enemy detector and the player's body all
// meet it), the nav agent, the animator of EnemyAnimation.h and the Enemy component, added after the
// animator so that it finds it on creation.
#include <string>

namespace content {

// One kind of enemy, read from balance.json's "enemies" (Balance.h): the definition its template is
// made from. The island's spawners place the first kind listed.
struct EnemyDef {
    std::string name;  // the template's resource path, as the spawners load it
    float health = 0;  // hit points; a bullet takes 25
    float damage = 0;  // per swing, about one a second while it stands at the player
    float speed = 0;   // units per second while chasing
    int moneyDrop = 0; // coins a kill drops
};

constexpr const char* ENEMY_TAG = "Enemy";

constexpr float ENEMY_ACCELERATION = 12;
constexpr float ENEMY_AGENT_RADIUS = 0.5f;
// Nearer than the two bodies' radii (0.45 + the character's 0.5), so an enemy that has arrived touches
// the character: the touch is what makes it stand and attack.
constexpr float ENEMY_STOPPING_DISTANCE = 0.8f;
constexpr float ENEMY_CAPSULE_RADIUS = 0.45f;
constexpr float ENEMY_CAPSULE_HEIGHT = 1.8f;

// The eyes glow: drawn unlit, on children of the head with this name.
constexpr const char* ENEMY_EYES = "Eyes";

// One template per kind of the registered balance (Balance.h): register it first.
void RegisterEnemy();

} // namespace content
