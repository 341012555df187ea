#pragma once
// Shows a text without a hand and ends at once; the text stays until the overlay closes or shows
// another hint. `textPos` is a fraction of the canvas when both parts are below 1, else canvas units.
#include "game/tutorial/TutorialComponent.h"
#include "platform/math/Vector2.h"

#include <string>

class TutorialShowText : public TutorialComponent {
public:
    std::string tutorialText;
    platform::Vector2 textPos;

    void StartInnerTutorial() override;
};
