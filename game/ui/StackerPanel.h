#pragma once
// StackerPanel: the carried-resource counter. One holder per carried kind (child k of the panel shows
// kind k) counts the pieces held, those still flying to the column included. A holder is hidden while
// its count is 0, pops in with the first piece, pulses at each further one and shrinks away with the
// last. The carried stack is its only caller; its start must run before the player's.
#include "game/economy/CompoundBase.h"
#include "game/ui/Panel.h"
#include "platform/math/Vector2.h"

#include <vector>

namespace platform {
class Transform;
}

class StackerPanel : public OrvoTemplate::Panel {
public:
    static constexpr const char* HOLDER_TEMPLATE = "UI/CompoundHolder";
    static constexpr int CARRIED_KINDS = CompoundBase::CarriedKinds(); // wood and iron

    // Holder k sits k steps from where the template places a holder; the column is this panel's layout.
    platform::Vector2 holderSpacing{0, -80};

    std::vector<int> compoundTypes; // pieces held per carried kind, indexed by the kind's value

    void Add(CompoundBase::CompoundType cType);
    void Remove(CompoundBase::CompoundType cType);

    int ExecutionOrder() const override { return -100; }

protected:
    void OnStart() override;

private:
    platform::Transform*
    HolderOf(CompoundBase::CompoundType cType) const; // none for money or a missing child
};
