#include "game/shop/GunShopPanel.h"

#include "game/shop/ShopItem.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/RectTransform.h"

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

using platform::Prefs;

namespace {

// A part that is not a whole number counts as nothing owed rather than stopping the shop; false
// tells the caller to say so.
bool ParsePart(std::string_view part, int& value) {
    value = 0;
    const char* end = part.data() + part.size();
    const auto [stop, error] = std::from_chars(part.data(), end, value);
    if (error == std::errc() && stop == end) return true;
    value = 0;
    return false;
}

} // namespace

bool GunShopPanel::ItemInfo::isMaxed() const {
    return !item || currentUpgrade >= static_cast<int>(item->upgrades.size());
}

const ItemScriptable::ItemInfo* GunShopPanel::ItemInfo::GetCurrentItem() const {
    if (isMaxed() || currentUpgrade < 0) return nullptr;
    return &item->upgrades[static_cast<size_t>(currentUpgrade)];
}

void GunShopPanel::ItemInfo::Load() {
    if (!item) return;
    const std::string upgradeKey = item->itemNameID + UPGRADE_SUFFIX;
    currentUpgrade = Prefs::GetInt(upgradeKey, 0);
    if (currentUpgrade < 0) {
        // No level lies before the first: a damaged value would leave the card without one.
        platform::Log::Warning("Saved \"" + upgradeKey + "\" is " + std::to_string(currentUpgrade) +
                               ", below the first level; the item starts from its first level");
        currentUpgrade = 0;
    }
    remainUpgrades.clear();
    const ItemScriptable::ItemInfo* level = GetCurrentItem();
    if (!level) return;
    const std::vector<CompoundBase::CompundInfo>& costs = level->upgradeCompounds;
    remainUpgrades.assign(costs.size(), 0);
    const std::string remainsKey = item->itemNameID + REMAINS_SUFFIX;
    const std::string saved = Prefs::GetString(remainsKey, "");
    if (saved.empty()) {
        for (size_t e = 0; e < costs.size(); ++e)
            remainUpgrades[e] = costs[e].amount;
        return;
    }
    // Extra parts are ignored; missing ones count as settled.
    std::string_view rest = saved;
    for (size_t e = 0; e < remainUpgrades.size() && !rest.empty(); ++e) {
        const size_t bar = rest.find('|');
        if (!ParsePart(rest.substr(0, bar), remainUpgrades[e]))
            platform::Log::Warning("Saved \"" + remainsKey + "\" is \"" + saved + "\": part " +
                                   std::to_string(e + 1) + " is not a whole number and counts as paid");
        rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    }
}

void GunShopPanel::ItemInfo::Save() const {
    if (!item) return;
    Prefs::SetInt(item->itemNameID + UPGRADE_SUFFIX, currentUpgrade);
    std::string text;
    for (int owed : remainUpgrades) {
        text += std::to_string(owed);
        text += '|';
    }
    if (!text.empty()) text.pop_back();
    Prefs::SetString(item->itemNameID + REMAINS_SUFFIX, text);
}

void GunShopPanel::ItemInfo::Upgrade() {
    ++currentUpgrade;
    // A maxed item keeps the last level's settled amounts.
    const ItemScriptable::ItemInfo* level = GetCurrentItem();
    if (!level) return;
    remainUpgrades.clear();
    for (const CompoundBase::CompundInfo& cost : level->upgradeCompounds)
        remainUpgrades.push_back(cost.amount);
}

float GunShopPanel::ItemInfo::GetCompletedPercent() const {
    const ItemScriptable::ItemInfo* level = GetCurrentItem();
    if (!level) return 1;
    float total = 0;
    float remaining = 0;
    for (size_t e = 0; e < remainUpgrades.size() && e < level->upgradeCompounds.size(); ++e) {
        total += static_cast<float>(level->upgradeCompounds[e].amount);
        remaining += static_cast<float>(remainUpgrades[e]);
    }
    return total > 0 ? (total - remaining) / total : 1;
}

void GunShopPanel::OnStart() {
    const platform::SceneObject* prefab = shopItemPrefab.Get();
    platform::Transform* parent = itemParent.Get();
    if (!prefab || !parent) return;
    for (size_t i = 0; i < items.size(); ++i) {
        ItemInfo& info = items[i];
        platform::SceneObject* clone = platform::Instantiate(*prefab, parent);
        if (auto* rect = clone ? clone->GetComponent<platform::RectTransform>() : nullptr)
            rect->SetAnchoredPosition(rect->AnchoredPosition() + cardSpacing * static_cast<float>(i));
        ShopItem* card = clone ? clone->GetComponent<ShopItem>() : nullptr;
        info.Load();
        if (!card) continue;
        const int id = static_cast<int>(i);
        if (info.isMaxed()) {
            // A maxed item has no current level: its card shows the last one's icon. An item without
            // data or levels turns maxed too, or its button would buy into item 0.
            const ItemScriptable::ItemInfo noLevel;
            const bool hasLevel = info.item && !info.item->upgrades.empty();
            card->SetMaxed(hasLevel ? info.item->upgrades.back() : noLevel, info.maxedName);
        } else if (info.item->itemType == ShopItem::ItemType::Consumable) {
            card->InitializeConsumable(id, *info.GetCurrentItem(), info.remainUpgrades);
        } else {
            card->InitializeUpgrade(id, *info.GetCurrentItem(), info.remainUpgrades,
                                    info.GetCompletedPercent());
        }
    }
}

void GunShopPanel::BuyItem(int /*itemID*/) {
    // Paying from the money and the carried column arrives with the player's stack; until then a press
    // changes nothing and keeps the saved progress as it is.
}

void GunShopPanel::ClosePanel() {
    ActiveSmooth(false, CLOSE_DURATION);
}

platform::Button* GunShopPanel::GetItemButton(int idx) const {
    const platform::Transform* parent = itemParent.Get();
    if (!parent || idx < 0) return nullptr;
    const platform::Transform* cardTransform = parent->GetChild(static_cast<size_t>(idx));
    const ShopItem* card = cardTransform ? cardTransform->GetSceneObject().GetComponent<ShopItem>() : nullptr;
    return card ? card->GetButton() : nullptr;
}
