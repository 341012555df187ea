#pragma once
// Sets the own active flag of scene objects and ends at once.
#include "game/tutorial/TutorialComponent.h"
#include "platform/core/Ref.h"

#include <vector>

namespace platform {
class SceneObject;
}

class TutorialEnabler : public TutorialComponent {
public:
    std::vector<platform::Ref<platform::SceneObject>> objs;
    bool changeTo = true;

    void StartInnerTutorial() override;
};
