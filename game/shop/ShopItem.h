#pragma once
// ShopItem: one card of the gun shop. It shows the current level's title and icon, a bar for the share
// already paid, one holder per cost entry still owed and a buy button; the shop panel tells it what to
// show and it forwards presses of its button to the panel.
#include "game/shop/ItemScriptable.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

#include <string>
#include <vector>

namespace platform {
class Button;
class Image;
class Slider;
class Text;
class Transform;
} // namespace platform

class ShopItem : public platform::Behaviour {
public:
    using ItemType = ShopItemType;

    platform::Ref<platform::Text> itemName;
    platform::Ref<platform::Image> itemIcon;
    platform::Ref<platform::Slider> progressBar;           // 0..1; hidden for consumables
    platform::Ref<platform::Transform> button;             // carries the Button; its label is on it or below
    platform::Ref<platform::Transform> compoundsParent;    // every child is one CompoundHolder
    platform::Ref<platform::Image> face;                   // the card's background, flashed on a level
    std::vector<platform::Ref<platform::Transform>> burst; // coins that fly out when a level completes
    int itemID = 0;
    // From one holder to the next, in canvas units: holders line up from the parent's anchor.
    platform::Vector2 holderSpacing{150, 0};

    // `remains` is the item's owed amount per cost entry of `item`, in entry order.
    void InitializeUpgrade(int itemID, const ItemScriptable::ItemInfo& item, const std::vector<int>& remains,
                           float progress);
    void InitializeConsumable(int itemID, const ItemScriptable::ItemInfo& item,
                              const std::vector<int>& remains);
    void UpdateItem(const ItemScriptable::ItemInfo& item, const std::vector<int>& remains);
    void UpdateRemainUpgrades(const ItemScriptable::ItemInfo& itemInfo, const std::vector<int>& remains);
    void SetProgress(float progress); // tweens the bar over 0.5 s; nothing while the bar is hidden
    void SetMaxed(const ItemScriptable::ItemInfo& item, const std::string& maxedName);
    platform::Button* GetButton() const;
    void BuyItem(); // the button's click handler
    // Dims the buy button while nothing carried or held can pay the next part; it still takes presses.
    void ShowCanPay(bool canPay);
    bool ShowsCanPay() const { return canPayShown; }
    void Celebrate(); // a level completed: the card flashes and a few coins burst out of its button

    static constexpr float FLASH_TIME = 0.45f;
    static constexpr float BURST_TIME = 0.6f;
    static constexpr float BURST_REACH = 140; // canvas units

    static constexpr float PROGRESS_DURATION = 0.5f;
    static constexpr const char* HOLDER_PATH = "UI/CompoundHolder";
    static constexpr const char* MAXED_TEXT = "MAXED";

private:
    void InitializeNormally(int itemID, const ItemScriptable::ItemInfo& item,
                            const std::vector<int>& remains);
    void DestroyHolders();
    void PlaceHolder(platform::Transform& holder, int slot) const;
    bool BarShown() const;

    bool canPayShown = true;
};
