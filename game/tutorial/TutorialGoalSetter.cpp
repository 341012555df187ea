/*
 * Sends the player to a goal and checks every frame whether it is met. Starting hands the goal to
 * the warning panel and switches the component on; OnFrame then polls Reached and on success
 * withdraws the goal, switches off and ends the action. A missing warning panel costs only the
 * arrow, as the check runs regardless.
 */
#include "game/tutorial/TutorialGoalSetter.h"

#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningPanel.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace {

WarningPanel* Warnings() {
    const OrvoTemplate::UIManager* ui = OrvoTemplate::UIManager::instance.Get();
    const GamePanel* game = ui ? ui->gamePanel.Get() : nullptr;
    return game ? game->warningPanel.Get() : nullptr;
}

} // namespace

void TutorialGoalSetter::StartInnerTutorial() {
    if (WarningPanel* warnings = Warnings())
        warnings->goal = goal;
    else
        Report("TutorialGoalSetter finds no warning panel (UIManager.gamePanel.warningPanel); no goal arrow");
    SetEnabled(true);
}

void TutorialGoalSetter::OnFrame() {
    if (!Reached()) return;
    // The goal goes before the step ends: the next step may set its own goal at once.
    if (WarningPanel* warnings = Warnings())
        if (warnings->goal == goal) warnings->DisableGoal();
    // Left on, the next frame could find the check still true and report the end again.
    SetEnabled(false);
    EndTutorial();
}

bool TutorialGoalSetter::Reached() {
    const platform::Transform* target = goal.Get();
    // Destroy reads an empty handle as success; the other ways need a live goal.
    if (!target && completeW != CompleteWay::Destroy) {
        ReportOnce("TutorialGoalSetter has no goal; this action cannot end");
        return false;
    }
    switch (completeW) {
    case CompleteWay::Distance: {
        const OrvoTemplate::LevelManager* level = OrvoTemplate::LevelManager::instance.Get();
        const PlayerController* pc = level ? level->pc.Get() : nullptr;
        if (!pc) {
            ReportOnce("TutorialGoalSetter finds no player (LevelManager.pc); it waits");
            return false;
        }
        // Squares are compared, which saves the root: 2.5 away with a dist of 3 gives 6.25 <= 9,
        // so the goal is reached.
        return (target->Position() - pc->GetTransform().Position()).SqrMagnitude() <= dist * dist;
    }
    case CompleteWay::Destroy:
        return !target;
    case CompleteWay::ActiveSelf:
        return target->GetSceneObject().ActiveSelf() == checkStatus;
    }
    return false;
}
