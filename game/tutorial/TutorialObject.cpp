#include "game/tutorial/TutorialObject.h"

void TutorialObject::StartTutorial() {
    // Counting and starting this step's actions comes with the action types; a step without actions
    // ends at once and passes on to the next.
    totalTutorial = 0;
    ForceEndTutorial();
}

void TutorialObject::EndTutorial() {
    ++completedTutorial;
    if (completedTutorial >= totalTutorial) ForceEndTutorial();
}

void TutorialObject::ForceEndTutorial() {
    if (TutorialObject* next = nextTutorial.Get()) next->StartTutorial();
}
