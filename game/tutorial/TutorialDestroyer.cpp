#include "game/tutorial/TutorialDestroyer.h"

#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"

void TutorialDestroyer::StartInnerTutorial() {
    // One already gone is what was wanted anyway.
    for (const platform::Ref<platform::SceneObject>& obj : objs)
        if (platform::SceneObject* target = obj.Get()) platform::Destroy(target);
    EndTutorial();
}
