#pragma once
// WarningPanel: the layer of off-screen markers: arrows held inside the screen border that point at
// enemies out of view, and one goal marker on the tutorial's current target.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"

namespace platform {
class Transform;
}

class WarningPanel : public platform::Behaviour {
public:
    platform::Ref<platform::Transform>
        warningParent;                       // every child is one enemy marker; the first is authored
    platform::Ref<platform::Transform> goal; // the tutorial's current target, or none
};
