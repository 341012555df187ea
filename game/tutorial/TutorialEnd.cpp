/*
 * Marks the tutorial completed through the data manager, then ends its action even when that
 * manager is missing.
 */
#include "game/tutorial/TutorialEnd.h"

#include "game/flow/DataManager.h"

void TutorialEnd::StartInnerTutorial() {
    if (OrvoTemplate::DataManager* data = OrvoTemplate::DataManager::instance.Get())
        data->TutorialCompleted();
    else
        Report("TutorialEnd finds no DataManager; the tutorial is not marked completed");
    EndTutorial();
}
