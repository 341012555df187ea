/*
 * Puts a tap hint on a button and lets the click on it end the action.
 */
#include "game/tutorial/TutorialButtonPresser.h"

#include "game/tutorial/TutorialPanel.h"
#include "platform/ui/Button.h"

void TutorialButtonPresser::StartInnerTutorial() {
    platform::Button* target = button.Get();
    if (!target) {
        Report("TutorialButtonPresser has no button; this action cannot end");
        return;
    }
    ShowTap(*target, tutorialText);
    target->onClick.Add(platform::Callback::Of<&TutorialButtonPresser::EndTutorial>(this));
}

void TutorialButtonPresser::EndTutorial() {
    if (platform::Button* target = button.Get())
        target->onClick.Remove(platform::Callback::Of<&TutorialButtonPresser::EndTutorial>(this));
    // The overlay closes before the end is reported: the next step may open its own hint at once,
    // and closing afterwards would fade that one out.
    if (TutorialPanel* overlay = Overlay(*this)) overlay->EndTutorial(true);
    TutorialComponent::EndTutorial();
}
