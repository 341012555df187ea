#pragma once
// WaveNumberPanel: the HUD's "WAVE 14", the wave offered next or running, counted over the whole save.
// The level keeps it current as it loads and at each wave's end.
#include "game/ui/Panel.h"
#include "platform/core/Ref.h"

#include <string>

namespace platform {
class Text;
}

class WaveNumberPanel : public OrvoTemplate::Panel {
public:
    platform::Ref<platform::Text> waveText;

    void Show(int waveNumber);
    static std::string Label(int waveNumber); // "WAVE 14", as the HUD and the pad show it
};
