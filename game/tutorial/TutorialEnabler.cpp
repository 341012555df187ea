#include "game/tutorial/TutorialEnabler.h"

#include "platform/core/SceneObject.h"

#include <string>

void TutorialEnabler::StartInnerTutorial() {
    for (size_t i = 0; i < objs.size(); ++i) {
        platform::SceneObject* target = objs[i].Get();
        if (!target) {
            Report("TutorialEnabler: object " + std::to_string(i) + " is missing; skipped");
            continue;
        }
        // Only the object's own flag: a parent's state is not this action's to change.
        if (target->ActiveSelf() != changeTo) target->SetActive(changeTo);
    }
    EndTutorial();
}
