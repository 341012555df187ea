#pragma once
// EnemyDetector: the trigger around the character that reports enemies (colliders tagged "Enemy")
// coming into range and leaving it.
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

namespace platform {
class Transform;
}

class OnTransformEvent : public platform::Event<platform::Transform&> {};

class EnemyDetector : public platform::Behaviour {
public:
    OnTransformEvent onEnemyEntered;
    OnTransformEvent onEnemyExited;

protected:
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};
