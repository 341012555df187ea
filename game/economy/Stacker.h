#pragma once
// Stacker: the column of wood and iron the player carries on the back. It accepts pieces from the
// pick-up trigger (money is credited at once), flies them to the next free slot, enforces the
// capacity, hands pieces out to the buildings and the shop, and saves the column under
// "stacker_items" (kinds bottom to top, "0,0,1") whenever a piece lands or is taken.
// A taken piece is returned still under stackParent: the caller detaches it at once.
#include "game/economy/CompoundBase.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector3.h"

#include <string_view>
#include <vector>

namespace platform {
class SceneObject;
class Transform;
} // namespace platform

class CompoundChecker;

class Stacker : public platform::Behaviour {
public:
    static constexpr const char* STACK_SAVE = "stacker_items";

    platform::Ref<CompoundChecker> compoundChecker;
    platform::Ref<platform::Transform> stackParent;  // its children are the column, child 0 at the bottom
    platform::Ref<platform::Transform> globalParent; // pieces in flight; never stackParent or under it
    int maxStack = 10;                               // stacked and in-flight pieces together
    float distBetweenStacks = 0.3f;                  // world units between slots
    float stackSpeed = 5;                            // share of the way to the slot closed per second

    void AddToTheStack(platform::SceneObject& stack);
    platform::Transform* RemoveFromStack(CompoundBase::CompoundType checkType); // lowest of the kind
    platform::Transform* GetLastCompound();                                     // the top piece
    int GetCount(CompoundBase::CompoundType checkType) const;                   // stacked only
    void Save() const;
    void Load();
    // The kinds of a saved column, bottom first. Negative parts are skipped; a part that is no number
    // or names no kind is skipped too and makes the answer false.
    static bool ReadSaved(std::string_view saved, std::vector<CompoundBase::CompoundType>& kinds);

    platform::Vector3 SlotPosition(int n) const; // world point of stack slot n

protected:
    void OnStart() override;
    void OnFrame() override; // the flight to the column

private:
    void CompoundDetected(CompoundBase& cb);
};
