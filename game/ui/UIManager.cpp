/*
 * Puts the in-game panel up in place of the main and end panels when the scene starts, then
 * changes screens with half-second fades. LevelManager's endGameEvent leads to EndGame, and its
 * bool chooses between the end panel's success and fail variants.
 */
#include "game/ui/UIManager.h"

#include "game/flow/LevelManager.h"
#include "game/ui/EndPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/MainPanel.h"
#include "platform/core/Instance.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace OrvoTemplate {

constexpr float SCREEN_FADE = 0.5f;

void UIManager::OnCreate() {
    platform::RegisterInstance(instance, *this);
}

void UIManager::OnStart() {
    if (MainPanel* main = mainPanel.Get()) main->Active(false);
    if (GamePanel* game = gamePanel.Get()) game->Active(true);
    if (EndPanel* end = endPanel.Get()) end->Active(false);
    if (LevelManager* level = LevelManager::instance.Get())
        level->endGameEvent.Add(platform::Event<bool>::Handler::Of<&UIManager::EndGame>(this));
    // Measured once here; without a RectTransform the size stays zero.
    if (const platform::RectTransform* rect = GetComponent<platform::RectTransform>())
        canvasSize = rect->Size();
}

void UIManager::StartGame() {
    if (GamePanel* game = gamePanel.Get()) game->ActiveSmooth(true, SCREEN_FADE);
    if (MainPanel* main = mainPanel.Get()) main->ActiveSmooth(false, SCREEN_FADE);
}

void UIManager::EndGame(bool success) {
    EndPanel* end = endPanel.Get();
    // Activated before its variant is chosen, so the entrance starts on an active panel.
    if (end) end->ActiveSmooth(true, SCREEN_FADE);
    if (GamePanel* game = gamePanel.Get()) game->ActiveSmooth(false, SCREEN_FADE);
    // Checked only now, so the in-game panel fades out even when there is no end panel.
    if (!end) return;
    if (success)
        end->Success();
    else
        end->Fail();
}

} // namespace OrvoTemplate
