/*
 * Opens the shop through the chain from UI manager to game panel, then stops the player's
 * movement. Leaving does nothing here, because release belongs to the shop's close button.
 */
#include "game/economy/GunBuilding.h"

#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/shop/GunShopPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/waves/LevelContainer.h"

void GunBuilding::OnPlayerEntered(PlayerController& pc) {
    const OrvoTemplate::LevelManager* level = OrvoTemplate::LevelManager::instance.Get();
    const LevelContainer* island = level ? level->level.Get() : nullptr;
    // Returns before the event is raised, so listeners hear nothing of a visit during a wave. A
    // missing level counts as no wave.
    if (island && island->isWaveActive()) return; // no shopping while a wave is fought

    RaiseOnPlayerEnterCall();
    const OrvoTemplate::UIManager* ui = OrvoTemplate::UIManager::instance.Get();
    const GamePanel* game = ui ? ui->gamePanel.Get() : nullptr;
    if (GunShopPanel* shop = game ? game->gunShopPanel.Get() : nullptr)
        shop->ActiveSmooth(true, OPEN_DURATION);

    // Held still until the shop's close button lets go.
    PlayerController* player = level ? level->pc.Get() : nullptr;
    (player ? player : &pc)->SetMoveState(false);
}

void GunBuilding::OnPlayerExited(PlayerController&) {}
