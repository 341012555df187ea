/*
 * Writes the tutorial field by walking the chain of steps from the level manager's first one,
 * counting those that have run, and adding the goal target found through the UI. WriteGoal only
 * adds keys, so WriteTutorial calls it while its own object is still open.
 */
#include "app/TutorialSnapshotFields.h"

#include "app/StateSnapshot.h"
#include "game/flow/LevelManager.h"
#include "game/tutorial/TutorialObject.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningPanel.h"
#include "platform/core/SceneObject.h"

#include <string>
#include <unordered_set>

namespace {

bool Ran(const TutorialObject& step) {
    // Without the first test, a step with 0 of 0 actions would count as run.
    return step.totalTutorial > 0 && step.completedTutorial >= step.totalTutorial;
}

void WriteGoal(JsonWriter& json) {
    const OrvoTemplate::UIManager* ui = OrvoTemplate::UIManager::instance.Get();
    const GamePanel* game = ui ? ui->gamePanel.Get() : nullptr;
    const WarningPanel* warnings = game ? game->warningPanel.Get() : nullptr;
    const platform::Transform* goal = warnings ? warnings->goal.Get() : nullptr;
    json.Key("goal");
    if (goal)
        json.String(goal->GetSceneObject().name);
    else
        json.Null();
    json.Key("goalPosition");
    if (goal) {
        const platform::Vector3 at = goal->Position();
        json.Numbers({at.x, at.y, at.z});
    } else {
        json.Null();
    }
}

void WriteTutorial(JsonWriter& json) {
    const OrvoTemplate::LevelManager* level = OrvoTemplate::LevelManager::instance.Get();
    const TutorialObject* first = level ? level->startTutorial.Get() : nullptr;
    std::string current;
    int completed = 0, total = 0;
    bool lastRan = false;
    // An authored loop must not hang the dump: each step is visited once.
    std::unordered_set<const TutorialObject*> seen;
    for (const TutorialObject* step = first; step && seen.insert(step).second;
         step = step->nextTutorial.Get()) {
        ++total;
        lastRan = Ran(*step);
        // The name kept is that of the first step with actions still to finish; a step without
        // actions is passed over.
        if (lastRan)
            ++completed;
        else if (current.empty() && step->totalTutorial > 0)
            current = step->GetSceneObject().name;
    }
    json.BeginObject();
    json.Key("step");
    json.String(current);
    json.Key("completed");
    json.Int(completed);
    json.Key("total");
    json.Int(total);
    json.Key("over");
    // The last visited step decides, not the counts: steps at 2 of 2, 0 of 0 and 3 of 3 give
    // completed 2, total 3 and over true.
    json.Bool(!first || (total > 0 && lastRan));
    WriteGoal(json);
    json.EndObject();
}

} // namespace

void AddTutorialSnapshotFields(StateSnapshot& snapshot) {
    snapshot.AddField("tutorial", &WriteTutorial);
}
