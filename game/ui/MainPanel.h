#pragma once
// MainPanel: the start screen with the level and the money balance. This game starts straight in the
// in-game panel, so it stays hidden; it still fills its texts when it starts.
#include "game/ui/Panel.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

namespace OrvoTemplate {

class MainPanel : public Panel {
public:
    platform::Ref<platform::Text> levelText; // "LEVEL " and the level number
    platform::Ref<platform::Text> moneyText;

    void OnPressStart(); // the start button's click

    // Starts ahead of the UIManager, whose start hides this panel: a hidden panel never starts, and the
    // texts must be filled for when it is shown.
    int ExecutionOrder() const override { return -1; }

protected:
    void OnStart() override;
};

} // namespace OrvoTemplate
