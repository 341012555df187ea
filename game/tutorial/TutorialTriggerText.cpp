#include "game/tutorial/TutorialTriggerText.h"

#include "game/flow/LevelManager.h"
#include "game/tutorial/TutorialComponent.h"
#include "game/tutorial/TutorialPanel.h"
#include "game/waves/LevelContainer.h"

namespace {
constexpr platform::Vector2 HIDDEN_HAND{0, -0.5f};
// Both parts are below 1, so the panel scales them by the canvas size.
constexpr platform::Vector2 TEXT_AT{0.5f, 0.3f}; // half the canvas across, 30 % up
} // namespace

void TutorialTriggerText::OnTriggerEnter(platform::Collider&) {
    // A hint in the middle of a fight would cover it; it waits for the next quiet visit.
    const OrvoTemplate::LevelManager* manager = OrvoTemplate::LevelManager::instance.Get();
    const LevelContainer* level = manager ? manager->level.Get() : nullptr;
    if (level && level->isWaveActive()) return;
    if (TutorialPanel* overlay = TutorialComponent::Overlay(*this))
        overlay->StartTutorialTapViewport(HIDDEN_HAND, platform::Vector2::Zero(), TEXT_AT, tutorialText,
                                          true);
}

void TutorialTriggerText::OnTriggerExit(platform::Collider&) {
    // Forced, so the overlay closes even when it is not yet fully shown.
    if (TutorialPanel* overlay = TutorialComponent::Overlay(*this)) overlay->EndTutorial(true);
}
