/*
 * Subscribes to a building's enter event when the action starts, and unsubscribes and ends the
 * action at the first entry.
 */
#include "game/tutorial/TutorialBuildingListener.h"

#include "platform/core/SceneObject.h"

namespace {

// Adding and removing both build the handler here, so they name the same method and listener.
IBuilding::EnterCallHandler Handler(TutorialBuildingListener* listener) {
    return IBuilding::EnterCallHandler::Of<&TutorialBuildingListener::OnBuildingEntered>(listener);
}

} // namespace

void TutorialBuildingListener::StartInnerTutorial() {
    platform::SceneObject* target = listenBuilding.Get();
    IBuilding* found = target ? target->GetComponent<IBuilding>() : nullptr;
    if (!found) {
        Report(target
                   ? "TutorialBuildingListener: \"" + target->name +
                         "\" is no building; this action cannot end"
                   : std::string("TutorialBuildingListener has no listenBuilding; this action cannot end"));
        return;
    }
    building = found;
    found->AddOnPlayerEnterCall(Handler(this));
}

void TutorialBuildingListener::OnBuildingEntered(platform::Object*, const BuildingEventArgs&) {
    // Unsubscribing comes first: a second entry would report another end, and the step would count
    // this action twice.
    if (IBuilding* subscribed = building.Get()) subscribed->RemoveOnPlayerEnterCall(Handler(this));
    building.Reset();
    EndTutorial();
}
