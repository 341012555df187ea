/*
 * Each frame builds a position from the target's flagged axes and the object's own remaining ones.
 */
#include "game/services/TransformFollower.h"

#include "platform/core/Log.h"

void TransformFollower::OnStart() {
    if (!followTarget) platform::Log::Error("Please assign follow target to this", &GetTransform());
}

void TransformFollower::OnFrame() {
    platform::Transform* target = followTarget.Get();
    if (!target) return;
    const platform::Vector3 p = target->Position();
    const platform::Vector3 o = GetTransform().Position();
    // With only xAxis set, target (5, 2, 9) and own (1, 1, 1) give (5, 1, 1).
    GetTransform().SetPosition({xAxis ? p.x : o.x, yAxis ? p.y : o.y, zAxis ? p.z : o.z});
}
