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
    std::vector<ItemInfo> upgrades;
};
