#pragma once
// The gun shop's items, read from content/data/shop.json: one entry per listed item, in card order,
// with its title once fully bought and its levels (title, icon sprite name, costs).
#include "game/shop/ItemScriptable.h"
#include "platform/core/Asset.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace content {

// Registered as SHOP_CATALOG_PATH; each item is also registered alone as "items/" + its id.
struct ShopCatalog : platform::Asset {
    struct Entry {
        std::string maxedName;
        std::shared_ptr<ItemScriptable> item;
    };
    std::vector<Entry> entries;
};

constexpr const char* SHOP_CATALOG_PATH = "data/shop";

// Reads and checks the file; icons must name registered sprites (register the sprites first), and the
// first item, which arms the player, has at most two levels per gun of the game (`guns`).
// On failure returns false and says which file, which field and why.
bool LoadShopCatalog(const std::filesystem::path& file, size_t guns, ShopCatalog& out, std::string& error);

} // namespace content
