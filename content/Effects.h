#pragma once
// The scene's particle effects and their ParticleManager. The order of the table is the game's effect
// indices: 0 an enemy's death, 1 a gun shot, 2 a hit on a tree, 3 a bullet hitting an enemy, 4 a piece
// thrown into the disposal building. Runs inside the island's builder.
namespace content {

namespace EffectNames {
constexpr const char* MANAGER = "ParticleManager";
constexpr const char* ENEMY_DEATH = "EnemyDeath";
constexpr const char* GUN_SHOT = "GunShot";
constexpr const char* TREE_HIT = "TreeHit";
constexpr const char* BULLET_HIT = "BulletHit";
constexpr const char* DISPOSE = "Dispose";
} // namespace EffectNames

void BuildEffects();

} // namespace content
