/*
 * Moves a piece a fraction of the way to the player each frame, and simply waits while the level
 * or player is missing.
 */
#include "game/economy/CompoundMagnet.h"

#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"

void CompoundMagnet::OnCreate() {
    const OrvoTemplate::GameManager* game = OrvoTemplate::GameManager::instance.Get();
    if (game && game->magnetMoney) magnetOn = true;
}

void CompoundMagnet::OnFrame() {
    if (!magnetOn) return;
    const OrvoTemplate::LevelManager* level = OrvoTemplate::LevelManager::instance.Get();
    const PlayerController* player = level ? level->pc.Get() : nullptr;
    if (!player) return;
    platform::Transform& self = GetTransform();
    const platform::Vector3 p = self.Position();
    const platform::Vector3 t = player->GetTransform().Position();
    // At speed 4, a 0.05 s frame covers 0.2 of the remaining distance; the clamp stops frames
    // longer than 0.25 s from overshooting the player.
    self.SetPosition(p + (t - p) * platform::Mathf::Clamp01(platform::Time::DeltaTime() * moneySpeed));
}
