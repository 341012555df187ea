/*
 * Fills the level and money texts once from GameManager, without following later changes, and
 * passes the start press on to LevelManager.
 */
#include "game/ui/MainPanel.h"

#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "platform/ui/Text.h"

#include <string>

namespace OrvoTemplate {

void MainPanel::OnStart() {
    const GameManager* game = GameManager::instance.Get();
    // Without a GameManager both texts keep what they already hold.
    if (!game) return;
    if (platform::Text* label = levelText.Get()) label->text = "LEVEL " + std::to_string(game->level);
    if (platform::Text* label = moneyText.Get()) label->text = std::to_string(game->money);
}

void MainPanel::OnPressStart() {
    if (LevelManager* level = LevelManager::instance.Get()) level->StartGame();
}

} // namespace OrvoTemplate
