#pragma once
// Ends once the player carries at least `check` pieces of one kind.
#include "game/economy/CompoundBase.h"
#include "game/tutorial/TutorialComponent.h"

class TutorialStackCount : public TutorialComponent {
public:
    CompoundBase::CompoundType checkType = CompoundBase::CompoundType::wood;
    int check = 0;

    void StartInnerTutorial() override;

protected:
    void OnFrame() override; // the check, while switched on
};
