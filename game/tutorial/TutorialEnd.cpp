#include "game/tutorial/TutorialEnd.h"

#include "game/flow/DataManager.h"
#include "platform/prefs/Prefs.h"

void TutorialEnd::StartInnerTutorial() {
    // The finished tutorial is saved with everything its end changes, or the first run starts over.
    const platform::Prefs::CommitScope commit;
    if (OrvoTemplate::DataManager* data = OrvoTemplate::DataManager::instance.Get())
        data->TutorialCompleted();
    else
        Report("TutorialEnd finds no DataManager; the tutorial is not marked completed");
    EndTutorial();
}
