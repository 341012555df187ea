/*
 * Runs one routine at a time: entering starts it, leaving stops it, and it ends by itself once the
 * column has no piece to give. Each step detaches the top piece, sends it on a jump, schedules its
 * destruction, saves what is left and waits. stackRoutine keeps its handle after the routine has
 * ended by itself, so IsBusy also asks the scheduler.
 */
#include "game/economy/DisposeBuilding.h"

#include "game/economy/Stacker.h"
#include "game/player/PlayerController.h"
#include "game/services/ParticleManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Transform.h"
#include "platform/prefs/Prefs.h"
#include "platform/tween/Tween.h"

namespace {

constexpr float JUMP_HEIGHT = 3;
constexpr float JUMP_TIME = 0.5f;
// 0.1 s longer than JUMP_TIME: the piece has to last until its jump completes and the effect
// plays.
constexpr float DESTROY_DELAY = 0.6f;
constexpr int DISPOSE_EFFECT = 4;

} // namespace

void DisposeBuilding::OnPlayerEntered(PlayerController& pc) {
    RaiseOnPlayerEnterCall();
    // A building found through two colliders is entered twice; a second routine would outlive the exit.
    if (IsBusy()) return;
    stackRoutine = StartRoutine(Transfer(platform::Ref<PlayerController>(&pc)));
}

void DisposeBuilding::OnPlayerExited(PlayerController&) {
    if (!stackRoutine) return;
    StopRoutine(stackRoutine);
    stackRoutine = {};
}

bool DisposeBuilding::IsBusy() const {
    platform::Engine* engine = platform::Engine::CurrentOrNull();
    return stackRoutine && engine && engine->GetScheduler().IsRunning(stackRoutine);
}

void DisposeBuilding::PlayDisposeEffect() {
    const platform::Transform* input = inputCompoundPos.Get();
    ParticleManager* effects = ParticleManager::instance.Get();
    if (input && effects) effects->PlayParticle(DISPOSE_EFFECT, input->Position(), input->Rotation());
}

platform::Routine DisposeBuilding::Transfer(platform::Ref<PlayerController> pc) {
    const platform::WaitFor interval = platform::Wait(TRANSFER_INTERVAL);
    while (true) {
        PlayerController* player = pc.Get();
        Stacker* stacker = player ? player->stacker.Get() : nullptr;
        platform::Transform* piece = stacker ? stacker->GetLastCompound() : nullptr;
        // Also reached when the player or the stacker is gone, as both are looked up afresh on
        // each step. Pieces still flying to the column are not offered; landing later, they stay
        // until the next entry.
        if (!piece) co_return;

        // Detached before Save, which writes the column's children and would otherwise record this
        // piece as still carried.
        piece->SetParent(&GetTransform(), true);
        if (const platform::Transform* input = inputCompoundPos.Get())
            platform::Tween::Jump(*piece, input->Position(), JUMP_HEIGHT, 1, JUMP_TIME)
                .OnComplete(platform::Callback::Of<&DisposeBuilding::PlayDisposeEffect>(this));
        platform::Destroy(&piece->GetSceneObject(), DESTROY_DELAY);
        {
            const platform::Prefs::CommitScope commit; // the step's column reaches the disk in one commit
            stacker->Save();
        }
        co_await interval;
    }
}
