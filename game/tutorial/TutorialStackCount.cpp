/*
 * Polls the player's stack each frame while enabled and ends the step once it holds enough pieces
 * of checkType.
 */
#include "game/tutorial/TutorialStackCount.h"

#include "game/economy/Stacker.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"

void TutorialStackCount::StartInnerTutorial() {
    SetEnabled(true);
}

void TutorialStackCount::OnFrame() {
    const OrvoTemplate::LevelManager* level = OrvoTemplate::LevelManager::instance.Get();
    const PlayerController* pc = level ? level->pc.Get() : nullptr;
    const Stacker* stack = pc ? pc->stacker.Get() : nullptr;
    if (!stack) {
        ReportOnce("TutorialStackCount finds no player with a stack (LevelManager.pc.stacker); it waits");
        return;
    }
    // With check at 5, a count of 4 keeps waiting and 5 ends the step.
    if (stack->GetCount(checkType) < check) return;
    SetEnabled(false);
    EndTutorial();
}
