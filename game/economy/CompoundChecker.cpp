#include "game/economy/CompoundChecker.h"

#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"

void CompoundChecker::OnTriggerEnter(platform::Collider& other) {
    // Only the entering collider's own object counts: a piece is one object.
    if (CompoundBase* piece = other.GetSceneObject().GetComponent<CompoundBase>())
        onCompoundDetected.Invoke(*piece);
}
