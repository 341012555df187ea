#pragma once
// The character's animator graph, built in code: "Idle"; "Run", a blend of running forward, back and
// to each side by "MoveX" (right) and "MoveY" (forward) in the character's own axes; "Chop", a looping
// axe swing that calls "InvokeBuildingEvent" once per swing as the blade meets the trunk; "Die".
// "Run" (bool) moves between idle and running, "TreeCut" starts chopping, "Reset" ends it, "Die" ends
// everything. The clips move the bones below by their paths from the character's root.
#include "content/Figure.h"

#include <memory>

namespace platform {
class AnimatorController;
}

namespace content {

namespace CharacterBones = FigureBones;

namespace CharacterStates {
constexpr const char* IDLE = "Idle";
constexpr const char* RUN = "Run";
constexpr const char* CHOP = "Chop";
constexpr const char* DIE = "Die";
} // namespace CharacterStates

constexpr float CHOP_SECONDS = 0.9f; // one swing
constexpr float CHOP_HIT = 0.6f;     // normalised time at which the blade meets the trunk

// What the player's controller sets on the character's animator: "Run", "MoveX", "MoveY" and the
// triggers "Die", "TreeCut" and "Reset".
void AddCharacterParameters(platform::AnimatorController& graph);
std::shared_ptr<const platform::AnimatorController> MakeCharacterAnimator();

} // namespace content
