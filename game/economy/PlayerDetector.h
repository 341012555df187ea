#pragma once
// PlayerDetector: a trigger that reports the player entering and leaving it through events wired by
// content; with destroyOnEvent it removes itself after its first trigger contact, player or not.
#include "platform/core/Behaviour.h"
#include "platform/core/Event.h"

class PlayerController;

class OnPlayerDetectedEvent : public platform::Event<PlayerController&> {};

class PlayerDetector : public platform::Behaviour {
public:
    OnPlayerDetectedEvent onPlayerEntered;
    OnPlayerDetectedEvent onPlayerExited;
    bool destroyOnEvent = false;

protected:
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};
