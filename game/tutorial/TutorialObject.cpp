#include "game/tutorial/TutorialObject.h"

#include "game/tutorial/TutorialComponent.h"
#include "game/tutorial/TutorialPanel.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

#include <vector>

void TutorialObject::StartTutorial() {
    if (starting) {
        // Immediate steps that lead back to themselves would start each other forever.
        platform::Log::Error("Tutorial step \"" + GetSceneObject().name +
                                 "\" is started again by its own chain before it waited for anything; "
                                 "the chain stops here",
                             this);
        return;
    }
    starting = true;
    if (closeTutorialPanel)
        if (TutorialPanel* overlay = TutorialComponent::Overlay(*this)) overlay->EndTutorial(true);

    std::vector<TutorialComponent*> found;
    GetSceneObject().GetComponents(found);
    totalTutorial = static_cast<int>(found.size());
    if (totalTutorial == 0) {
        ForceEndTutorial();
        starting = false;
        return;
    }
    // An action may end the step and start the next ones before the loop is through; handles keep an
    // action removed meanwhile from being called.
    std::vector<platform::Ref<TutorialComponent>> actions(found.begin(), found.end());
    for (const platform::Ref<TutorialComponent>& action : actions)
        if (TutorialComponent* live = action.Get()) live->StartTutorial();
    starting = false;
}

void TutorialObject::EndTutorial() {
    ++completedTutorial;
    if (completedTutorial >= totalTutorial) ForceEndTutorial();
}

void TutorialObject::ForceEndTutorial() {
    if (TutorialObject* next = nextTutorial.Get())
        next->StartTutorial();
    else if (nextTutorial.WasSet())
        platform::Log::Warning("Tutorial step \"" + GetSceneObject().name +
                                   "\": its next step is gone; the chain ends here",
                               this);
}
