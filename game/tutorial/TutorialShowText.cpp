#include "game/tutorial/TutorialShowText.h"

#include "game/tutorial/TutorialPanel.h"

namespace {
// Below the bottom edge: the hand is out of sight and only the text shows.
constexpr platform::Vector2 HIDDEN_HAND{0, -0.5f};
} // namespace

void TutorialShowText::StartInnerTutorial() {
    if (TutorialPanel* overlay = Overlay(*this))
        overlay->StartTutorialTapViewport(HIDDEN_HAND, platform::Vector2::Zero(), textPos, tutorialText,
                                          true);
    EndTutorial();
}
