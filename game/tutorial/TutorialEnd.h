#pragma once
// Marks the tutorial completed in the saved data and ends at once.
#include "game/tutorial/TutorialComponent.h"

class TutorialEnd : public TutorialComponent {
public:
    void StartInnerTutorial() override;
};
