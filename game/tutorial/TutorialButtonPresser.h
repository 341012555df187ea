#pragma once
// Shows a tap hint on a button and ends when the button is clicked.
#include "game/tutorial/TutorialComponent.h"
#include "platform/core/Ref.h"

#include <string>

namespace platform {
class Button;
}

class TutorialButtonPresser : public TutorialComponent {
public:
    std::string tutorialText;
    platform::Ref<platform::Button> button;

    void StartInnerTutorial() override;
    void EndTutorial() override; // the click listener: removes itself, closes the overlay, ends
};
