#pragma once
// Ends when the player enters a building: the moment the building announces its interaction.
#include "game/economy/IBuilding.h"
#include "game/tutorial/TutorialComponent.h"
#include "platform/core/Ref.h"

namespace platform {
class SceneObject;
}

class TutorialBuildingListener : public TutorialComponent {
public:
    platform::Ref<platform::SceneObject> listenBuilding;

    void StartInnerTutorial() override;
    void OnBuildingEntered(platform::Object* sender, const BuildingEventArgs& e);

private:
    platform::Ref<IBuilding> building; // the one subscribed to
};
