#pragma once
// BulletGeneral: a pooled bullet. It flies straight, hurts the first enemy it touches, and goes back
// to the pool (deactivated) on a hit or five seconds after it was fired.
#include "platform/core/Behaviour.h"

class BulletGeneral : public platform::Behaviour {
public:
    static constexpr float LIFETIME = 5; // seconds of game time
    static constexpr float DAMAGE = 25;
    static constexpr int IMPACT_EFFECT = 3;

    virtual void Initialize(float speed);
    void DisableBullet();

protected:
    void OnTriggerEnter(platform::Collider& other) override;
};
