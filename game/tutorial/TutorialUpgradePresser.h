#pragma once
// Shows a tap hint on a gun shop card's button and ends when it is clicked.
#include "game/tutorial/TutorialComponent.h"

#include <string>

namespace platform {
class Button;
}

class TutorialUpgradePresser : public TutorialComponent {
public:
    int upgradeIdx = 0;
    std::string tutorialText;

    void StartInnerTutorial() override;
    void EndTutorial() override; // the click listener: removes itself, closes the overlay, ends

private:
    platform::Button* CardButton() const; // the shop card's button, or none
};
