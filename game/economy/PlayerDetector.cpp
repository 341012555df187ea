/*
 * Turns trigger contacts into player events. The PlayerController is looked for on the touching
 * object and then among its parents, so a collider on a child part also counts as the player.
 */
#include "game/economy/PlayerDetector.h"

#include "game/player/PlayerController.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

namespace {

PlayerController* PlayerOf(const platform::Collider& other) {
    const platform::SceneObject& object = other.GetSceneObject();
    if (PlayerController* pc = object.GetComponent<PlayerController>()) return pc;
    return object.GetComponentInParent<PlayerController>();
}

} // namespace

void PlayerDetector::OnTriggerEnter(platform::Collider& other) {
    if (PlayerController* pc = PlayerOf(other)) onPlayerEntered.Invoke(*pc);
    // Listeners run before the removal, while the detector still exists.
    if (destroyOnEvent) {
        // Off at once, so no later contact of this step reaches it before it is gone.
        SetEnabled(false);
        platform::Destroy(this);
    }
}

void PlayerDetector::OnTriggerExit(platform::Collider& other) {
    if (PlayerController* pc = PlayerOf(other)) onPlayerExited.Invoke(*pc);
    if (destroyOnEvent) {
        SetEnabled(false);
        platform::Destroy(this);
    }
}
