#pragma once
// A text shown while something stands in this trigger zone; not part of the chain. Leaving the zone
// closes the overlay, whatever it shows. While a wave runs it stays quiet.
#include "platform/core/Behaviour.h"

#include <string>

class TutorialTriggerText : public platform::Behaviour {
public:
    std::string tutorialText;

protected:
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};
