#pragma once
// Destroys scene objects and ends at once.
#include "game/tutorial/TutorialComponent.h"
#include "platform/core/Ref.h"

#include <vector>

namespace platform {
class SceneObject;
}

class TutorialDestroyer : public TutorialComponent {
public:
    std::vector<platform::Ref<platform::SceneObject>> objs;

    void StartInnerTutorial() override;
};
