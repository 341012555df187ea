#pragma once
// ItemScriptable: the data of one shop item, shared as an asset: its identity (the prefix of its saved
// keys), how its card shows progress, and its upgrade levels in buying order.
#include "game/economy/CompoundBase.h"
#include "platform/core/Asset.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Sprite;
}

// How a card shows progress; cards call it ShopItem::ItemType.
enum class ShopItemType : int { Upgrade = 0, Consumable = 1 };

// What each bought level of an item does beyond the guns (ShopEffects applies it): more carried pieces,
// more health, or a quicker processing building.
enum class ShopEffect : int { None = 0, Capacity, Health, Pace };

class ItemScriptable : public platform::Asset {
public:
    // One upgrade level: what the card shows while it is current, and what it costs.
    struct ItemInfo {
        std::string upgradeName;
        std::shared_ptr<platform::Sprite> upgradeIcon;
        std::vector<CompoundBase::CompundInfo> upgradeCompounds; // paid in this order
    };

    std::string itemNameID;
    ShopItemType itemType = ShopItemType::Upgrade;
    ShopEffect effect = ShopEffect::None;
    float perLevel = 0; // pieces or health added a level; for Pace the factor on the interval a level
    std::vector<ItemInfo> upgrades;
};
