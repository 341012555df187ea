#pragma once
// CompoundHolder: the small UI element that shows a resource kind's icon (on its first child's image)
// and a number. Cloned from "UI/CompoundHolder" by the shop cards and the carried-resource counter.
#include "game/economy/CompoundBase.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

class CompoundHolder : public platform::Behaviour {
public:
    CompoundBase::CompoundType cType = CompoundBase::CompoundType::money;
    platform::Ref<platform::Text> counter;

    void Initialize(CompoundBase::CompoundType compType, int amount);
    void SetText(int count);
};
