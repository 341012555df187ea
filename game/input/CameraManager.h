#pragma once
// CameraManager: moves the game camera after all frame updates so that it trails `target` at an
// authored offset and turns towards a look point, both with frame-rate independent smoothing. It owns
// the scene's camera reference (`cam`), which the input rays and the health bar use. Belongs to its
// scene; the first live one registers as `instance`.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"

namespace OrvoTemplate {

class CameraManager : public platform::Behaviour {
public:
    platform::Ref<platform::Camera> cam; // this object's camera, taken on creation

    platform::Ref<platform::Transform> target; // none: the position is left alone
    platform::Vector3 localOffset;             // in the target's axes (its rotation, not its scale)
    platform::Vector3 globalOffset;            // in world axes
    float extraDistance = 0;                   // above 0: pushed this much farther from the target
    float moveLerpSpeed = 0;                   // per second

    platform::Ref<platform::Transform> lookTarget; // none: the rotation is left alone
    platform::Vector3 lookLocalOffset;
    platform::Vector3 lookGlobalOffset;
    float lookLerpSpeed = 0; // per second

    bool resetAtStart = false; // start exactly in place instead of gliding there

    static inline platform::Ref<CameraManager> instance;

    void ResetCamera(); // jumps to the goal position and rotation
    // A short shake about where the camera follows to, fading out over `seconds`; `size` is the first
    // swing in world units. It never moves the follow itself, and it draws no random numbers.
    void Shake(float seconds, float size);
    platform::Vector3 calculatePos();    // the goal position (the current one without a target)
    platform::Quaternion calculateRot(); // the goal rotation, from where the camera is now

    // A point behind the camera brought to just in front of it (1 % of its distance behind, sideways
    // offset kept); points in front come back unchanged.
    platform::Vector3 CalculateWorldPosition(platform::Vector3 position,
                                             const platform::Camera& camera) const;
    // A point behind the camera mirrored through the camera plane; points in front come back unchanged.
    static platform::Vector3 GetFrontVector(platform::Vector3 position, const platform::Camera& camera);

private:
    float shakeLeft = 0, shakeTime = 0, shakeSize = 0;
    platform::Vector3 shakeOffset; // added last frame, taken off before the follow moves

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnLateFrame() override;
};

} // namespace OrvoTemplate
