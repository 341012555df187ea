/*
 * Turns carried pieces into loose ones through a routine that entering starts and leaving stops.
 * Each step takes the lowest matching piece from the player's Stacker, lets it jump in, puts a
 * product at the output, saves the shortened column and waits. The routine ends by itself when no
 * matching piece is stacked, and a later entry starts a new one.
 */
#include "game/economy/IronBuilding.h"

#include "game/economy/Stacker.h"
#include "game/player/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Transform.h"
#include "platform/prefs/Prefs.h"
#include "platform/tween/Tween.h"

#include <string>

namespace {

constexpr float JUMP_HEIGHT = 1;
constexpr float JUMP_TIME = 0.5f;
constexpr float DESTROY_DELAY = 0.6f; // after the jump has landed

} // namespace

void IronBuilding::OnPlayerEntered(PlayerController& pc) {
    RaiseOnPlayerEnterCall();
    // A building found through two colliders is entered twice; a second routine would outlive the exit.
    if (IsBusy()) return;
    stackRoutine = StartRoutine(Transfer(platform::Ref<PlayerController>(&pc)));
}

void IronBuilding::OnPlayerExited(PlayerController&) {
    if (!stackRoutine) return;
    StopRoutine(stackRoutine);
    stackRoutine = {};
}

bool IronBuilding::IsBusy() const {
    platform::Engine* engine = platform::Engine::CurrentOrNull();
    return stackRoutine && engine && engine->GetScheduler().IsRunning(stackRoutine);
}

platform::Routine IronBuilding::Transfer(platform::Ref<PlayerController> pc) {
    // Interval and template are read once per routine, so a change to transferInterval or
    // outputInfo counts only from the next routine.
    const platform::WaitFor interval = platform::Wait(transferInterval);
    const platform::SceneObject* output = platform::Resources::Load(CompoundBase::TemplatePath(outputInfo));

    while (true) {
        PlayerController* player = pc.Get();
        Stacker* stacker = player ? player->stacker.Get() : nullptr;
        platform::Transform* piece = stacker ? stacker->RemoveFromStack(requireInfo) : nullptr;
        if (!piece) co_return;

        // RemoveFromStack leaves the piece in the column. Without this detachment the next step
        // could find the same piece again, and Save would still write it.
        piece->SetParent(&GetTransform(), true);
        if (const platform::Transform* input = inputCompoundPos.Get())
            platform::Tween::Jump(*piece, input->Position(), JUMP_HEIGHT, 1, JUMP_TIME);
        platform::Destroy(&piece->GetSceneObject(), DESTROY_DELAY);

        if (output) {
            const platform::Transform* at = outputCompoundPos.Get();
            // The product appears as the input sets off, not when its jump lands; without an
            // output point it appears at the building's own position.
            platform::Instantiate(*output, at ? at->Position() : GetTransform().Position(),
                                  platform::Quaternion::Identity());
        }
        {
            const platform::Prefs::CommitScope commit; // the step's column reaches the disk in one commit
            stacker->Save();
        }
        co_await interval;
    }
}
