#pragma once
// EndPanel: the end screen, with a success and a fail variant. Showing a variant drops its title in from
// above, tells the run (the wave reached, its kills, the best wave ever) and pops its continue button
// up; continuing restarts the scene.
#include "game/ui/Panel.h"
#include "platform/core/Ref.h"

namespace platform {
class RectTransform;
class Text;
} // namespace platform

namespace OrvoTemplate {

// One variant of the end screen.
struct EndPanelContainer {
    platform::Ref<platform::RectTransform> self; // the variant's root, authored inactive
    platform::Ref<platform::RectTransform> title;
    platform::Ref<platform::RectTransform> continueButton;
    platform::Ref<platform::Text> stats; // the run's numbers, above the button
};

class EndPanel : public Panel {
public:
    static constexpr float TITLE_DROP = 1000; // canvas units above its place the title starts from

    EndPanelContainer success;
    EndPanelContainer fail;

    void Success();
    void Fail();
    void OnPressRestart(); // both continue buttons' click

private:
    void Appear(float duration = 0.5f);
    void TellTheRun();

    EndPanelContainer activePanel;
};

} // namespace OrvoTemplate
