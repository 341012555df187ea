/*
 * Turns bought levels into changes on live scene objects: capacity and health go to the player
 * reached through the level manager, pace to every IronBuilding the scene returns. Calls
 * accumulate, so `levels` must hold just the newly added ones.
 */
#include "game/shop/ShopEffects.h"

#include "game/economy/IronBuilding.h"
#include "game/economy/Stacker.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

#include <cmath>

void ShopEffects::Apply(const ItemScriptable& item, int levels) {
    if (levels <= 0 || item.effect == ShopEffect::None) return;
    const OrvoTemplate::LevelManager* manager = OrvoTemplate::LevelManager::instance.Get();
    PlayerController* pc = manager ? manager->pc.Get() : nullptr;
    const float total = item.perLevel * static_cast<float>(levels);
    switch (item.effect) {
    case ShopEffect::Capacity:
        if (Stacker* stacker = pc ? pc->stacker.Get() : nullptr) stacker->maxStack += static_cast<int>(total);
        break;
    case ShopEffect::Health:
        if (pc) {
            pc->maxHealth += total;
            // Both values rise together, so missing health stays equal: 60 of 100 plus 20 becomes
            // 80 of 120.
            pc->health += total;
            pc->UpdateHealth();
        }
        break;
    case ShopEffect::Pace:
        // Pace compounds: a factor of 0.9 over two levels multiplies the interval by 0.81.
        for (IronBuilding* building : platform::Engine::Current().GetScene().ComponentsOf<IronBuilding>())
            building->transferInterval *= std::pow(item.perLevel, static_cast<float>(levels));
        break;
    case ShopEffect::None:
        break;
    }
}
