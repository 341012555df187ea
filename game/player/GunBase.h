#pragma once
// GunBase: a gun a hand can hold: where the hand grips it, where its bullets leave, and its data.
#include "game/player/GunScriptable.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

#include <memory>

namespace platform {
class Transform;
}

class GunBase : public platform::Behaviour {
public:
    platform::Ref<platform::Transform> ikPosition; // the grip: the holding hand's IK goal
    platform::Ref<platform::Transform> firePoint;  // the muzzle
    std::shared_ptr<GunScriptable> gunProperties;
    float lastFire = 0; // game seconds

    virtual void Fire() = 0;
};
