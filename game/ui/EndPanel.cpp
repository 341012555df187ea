/*
 * Shows one of two end-screen variants by copying its set of references into activePanel, which
 * the later steps then work on. Appear writes the run's numbers, sets the title and button to
 * their starting state, activates the root and starts the tweens.
 */
#include "game/ui/EndPanel.h"

#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/waves/LevelContainer.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>

namespace OrvoTemplate {

using platform::RectTransform;
namespace Tween = platform::Tween;
using platform::Vector2;
using platform::Vector3;

void EndPanel::Success() {
    activePanel = success;
    Appear(0.5f);
}

void EndPanel::Fail() {
    activePanel = fail;
    Appear(0.5f);
}

void EndPanel::OnPressRestart() {
    if (GameManager* game = GameManager::instance.Get()) game->RestartScene();
}

void EndPanel::TellTheRun() {
    platform::Text* text = activePanel.stats.Get();
    const LevelManager* manager = LevelManager::instance.Get();
    const LevelContainer* level = manager ? manager->level.Get() : nullptr;
    if (!text) return;
    // With no level there are no numbers to tell, so the label is emptied rather than left with
    // what it held.
    if (!level) {
        text->text.clear();
        return;
    }
    text->text = "WAVE " + std::to_string(level->WaveReached()) + "\nKILLS " +
                 std::to_string(level->RunKills()) + "\n<color=#FFD54A>BEST WAVE " +
                 std::to_string(level->BestWave()) + "</color>";
}

void EndPanel::Appear(float duration) {
    TellTheRun();
    RectTransform* title = activePanel.title.Get();
    RectTransform* button = activePanel.continueButton.Get();
    RectTransform* root = activePanel.self.Get();
    float titleY = 0;
    if (title) {
        const Vector2 placed = title->AnchoredPosition();
        // The height before the shift is where the drop ends: a title at 200 jumps to 1200 and
        // slides back to 200.
        titleY = placed.y;
        title->SetAnchoredPosition({placed.x, placed.y + TITLE_DROP});
    }
    if (button) button->GetTransform().SetLocalScale(Vector3::Zero());
    // Activated only after the title and button are set, so neither shows first at its final
    // place.
    if (root) root->GetSceneObject().SetActive(true);
    if (title) Tween::AnchorPosY(*title, titleY, duration);
    if (button) Tween::Scale(button->GetTransform(), 1, duration).SetEase(platform::Ease::OutBack);
}

} // namespace OrvoTemplate
