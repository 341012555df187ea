#pragma once
// ShopEffects: what the shop's items beyond the guns do to the character and the island, level by
// level: a bigger back carries more pieces, a tougher skin holds more health (and heals what it adds),
// quicker hands make the processing building take pieces faster.
#include "game/shop/ItemScriptable.h"

class ShopEffects {
public:
    // Applies `levels` more levels of the item's effect; nothing for an item without one.
    static void Apply(const ItemScriptable& item, int levels);
};
