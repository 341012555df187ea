#pragma once
// The gun shop's content: the item data, the holder template "UI/CompoundHolder", the card template
// "UI/ShopItem", the scene's icon table and the shop panel itself.
#include <filesystem>
#include <string>

class CompoundContainer;
class GunShopPanel;

namespace platform {
class Transform;
}

namespace content {

constexpr const char* SHOP_ITEM_TEMPLATE = "UI/ShopItem";

// Reads the shop data and registers the item assets and both templates. Needs the sprites registered.
// A bad file returns false with the file, the field and the reason in `error`.
// Register the guns first: the first item arms the player with them.
bool RegisterShop(const std::filesystem::path& shopFile, std::string& error);

// The scene's table from kind to icon: money, wood and iron.
CompoundContainer* BuildCompoundContainer();

// The shop under the in-game panel, hidden until the gun building opens it; its cards are built the
// first time it shows. Needs RegisterShop to have run.
GunShopPanel* BuildGunShopPanel(platform::Transform& gamePanel);

} // namespace content
