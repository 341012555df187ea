#pragma once
// GunShopPanel: the shop of item cards that the gun building opens. Each listed item is bought level
// by level; its progress (current level and the amounts still owed) lives in the preference store
// under its id + "_upgrade" and "_remains". The cards are built when the panel first starts.
#include "game/shop/ItemScriptable.h"
#include "game/ui/Panel.h"
#include "platform/core/Ref.h"
#include "platform/math/Vector2.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Button;
class SceneObject;
class Transform;
} // namespace platform

class ShopItem;

class GunShopPanel : public OrvoTemplate::Panel {
public:
    // One listed item: its authored data and its saved progress.
    struct ItemInfo {
        std::string maxedName;
        std::shared_ptr<ItemScriptable> item;
        int currentUpgrade = 0;          // the number of levels once maxed
        std::vector<int> remainUpgrades; // owed per cost entry of the current level; empty if maxed at load

        bool isMaxed() const;
        // The current level, or none once maxed (or without data).
        const ItemScriptable::ItemInfo* GetCurrentItem() const;
        void Load();
        void Save() const;
        void Upgrade();
        float GetCompletedPercent() const; // 0 nothing paid .. 1 all paid

        // What Load makes of the saved values; each problem found adds one line to `problems`.
        // `key` names the value in those lines.
        static int ReadUpgrade(int saved, const std::string& key, std::vector<std::string>& problems);
        static std::vector<int> ReadRemains(std::string_view saved,
                                            const std::vector<CompoundBase::CompundInfo>& costs,
                                            const std::string& key, std::vector<std::string>& problems);

        static constexpr const char* UPGRADE_SUFFIX = "_upgrade";
        static constexpr const char* REMAINS_SUFFIX = "_remains";
    };

    platform::Ref<platform::Transform> itemParent; // child i is the card of item i
    std::vector<ItemInfo> items;
    platform::Ref<platform::SceneObject> shopItemPrefab; // the card template, with a ShopItem
    // From one card to the next, in canvas units: card i stands at the template's place + i steps.
    platform::Vector2 cardSpacing{0, -260};

    // Pays what the player holds into item `itemID`'s current level, entry by entry: money from the
    // balance, wood and iron piece by piece from the carried column. Saves the column and the item.
    void BuyItem(int itemID);
    void ClosePanel(); // fades out and lets the player walk again
    // Gives the character and the island the saved levels of every item with an effect; once, as the
    // level is built (a saved level beyond the table counts as all of them).
    void ApplySavedEffects();
    platform::Button* GetItemButton(int idx) const;
    // Whether money held or a piece carried would pay something of item `itemID`'s next level now.
    bool CanPayNow(int itemID) const;

    static constexpr float CLOSE_DURATION = 0.5f;

protected:
    void OnStart() override;
    void OnFrame() override; // the cards' buy buttons follow what can pay

private:
    ShopItem* CardAt(int idx) const;
};
