#pragma once
// TutorialObject: one step of the tutorial chain. Starting a step starts the tutorial actions on its
// own scene object; when all have ended the next step starts.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

class TutorialObject : public platform::Behaviour {
public:
    platform::Ref<TutorialObject> nextTutorial; // none ends the chain
    bool closeTutorialPanel = false;
    int totalTutorial = 0;     // actions on this step, counted when it starts
    int completedTutorial = 0; // never reset

    void StartTutorial();
    void EndTutorial();      // one action has ended
    void ForceEndTutorial(); // ends the step without counting

private:
    bool starting = false; // inside StartTutorial: a chain that comes back here without waiting loops
};
