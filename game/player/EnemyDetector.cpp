/*
 * Passes on trigger contacts of tagged colliders as events with their transform, and keeps no
 * list, so listeners have to track who is in range.
 */
#include "game/player/EnemyDetector.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace {
bool IsEnemy(const platform::Collider& collider) {
    return collider.GetSceneObject().tag == "Enemy";
}
} // namespace

void EnemyDetector::OnTriggerEnter(platform::Collider& other) {
    if (IsEnemy(other)) onEnemyEntered.Invoke(other.GetTransform());
}

void EnemyDetector::OnTriggerExit(platform::Collider& other) {
    if (IsEnemy(other)) onEnemyExited.Invoke(other.GetTransform());
}
