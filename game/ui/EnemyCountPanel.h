#pragma once
// EnemyCountPanel: the wave's remaining and total enemy count, as in 3/12. The level fades it in at the
// wave start and out at its end.
#include "game/ui/Panel.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

class EnemyCountPanel : public OrvoTemplate::Panel {
public:
    platform::Ref<platform::Text> counterText;

    void UpdateText(int remaining, int total);
};
