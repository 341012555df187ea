/*
 * Entering the zone shows the text as a tap hint with its hand off screen; leaving it fades the
 * overlay out.
 */
#include "game/tutorial/TutorialTriggerText.h"

#include "game/tutorial/TutorialComponent.h"
#include "game/tutorial/TutorialPanel.h"

namespace {
constexpr platform::Vector2 HIDDEN_HAND{0, -0.5f};
// Both parts are below 1, so the panel scales them by the canvas size.
constexpr platform::Vector2 TEXT_AT{0.5f, 0.3f}; // half the canvas across, 30 % up
} // namespace

void TutorialTriggerText::OnTriggerEnter(platform::Collider&) {
    if (TutorialPanel* overlay = TutorialComponent::Overlay(*this))
        overlay->StartTutorialTapViewport(HIDDEN_HAND, platform::Vector2::Zero(), TEXT_AT, tutorialText,
                                          true);
}

void TutorialTriggerText::OnTriggerExit(platform::Collider&) {
    // Forced, so the overlay closes even when it is not yet fully shown.
    if (TutorialPanel* overlay = TutorialComponent::Overlay(*this)) overlay->EndTutorial(true);
}
