/*
 * Sells the listed items level by level, accepting part payments that are kept between sessions.
 * OnStart clones one card per item and loads the item's progress; BuyItem then pays what it can,
 * moves to the next level once every cost entry is settled, refreshes the card and saves. Two
 * orders must stay aligned: remainUpgrades runs parallel to the current level's cost entries, and
 * a card is found by its item's index among the children of itemParent.
 */
#include "game/shop/GunShopPanel.h"

#include "game/economy/Stacker.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/player/PlayerController.h"
#include "game/shop/ShopItem.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/RectTransform.h"

#include <charconv>
#include <string>
#include <string_view>
#include <system_error>

using OrvoTemplate::GameManager;
using OrvoTemplate::LevelManager;
using OrvoTemplate::UIManager;
using platform::Prefs;

namespace {

// A whole decimal number filling the part, or nothing.
bool ParsePart(std::string_view part, int& value) {
    // The stop position must reach the end, so "12x" fails, as do an empty part and a number too
    // large for int. "-3" does parse; ReadRemains rejects it by its range check.
    const char* end = part.data() + part.size();
    const auto [stop, error] = std::from_chars(part.data(), end, value);
    return error == std::errc() && stop == end;
}

} // namespace

bool GunShopPanel::ItemInfo::isMaxed() const {
    // With three levels, 0 to 2 are still for sale and 3 is maxed. An item without data or without
    // levels is maxed from the start.
    return !item || currentUpgrade >= static_cast<int>(item->upgrades.size());
}

const ItemScriptable::ItemInfo* GunShopPanel::ItemInfo::GetCurrentItem() const {
    // isMaxed comes first because it also covers a missing item and an index past the end, which
    // makes the access below valid.
    if (isMaxed() || currentUpgrade < 0) return nullptr;
    return &item->upgrades[static_cast<size_t>(currentUpgrade)];
}

int GunShopPanel::ItemInfo::ReadUpgrade(int saved, const std::string& key,
                                        std::vector<std::string>& problems) {
    if (saved >= 0) return saved;
    // No level lies before the first: a damaged value would leave the card without one.
    problems.push_back("Saved \"" + key + "\" is " + std::to_string(saved) +
                       ", below the first level; the item starts from its first level");
    return 0;
}

std::vector<int> GunShopPanel::ItemInfo::ReadRemains(std::string_view saved,
                                                     const std::vector<CompoundBase::CompundInfo>& costs,
                                                     const std::string& key,
                                                     std::vector<std::string>& problems) {
    std::vector<int> owed(costs.size(), 0);
    // Nothing saved means nothing paid, so each entry is owed in full and no problem is reported.
    if (saved.empty()) {
        for (size_t e = 0; e < costs.size(); ++e)
            owed[e] = costs[e].amount;
        return owed;
    }
    // Extra parts are ignored. A damaged part never lets a level go cheaper: what cannot be read is
    // owed in full, and no part owes more than the entry costs.
    std::string_view rest = saved;
    bool more = true;
    for (size_t e = 0; e < costs.size(); ++e) {
        const int full = costs[e].amount;
        owed[e] = full;
        const std::string where = "Saved \"" + key + "\" is \"" + platform::Log::Excerpt(saved) + "\": ";
        if (!more) {
            problems.push_back(where + "it has no part for entry " + std::to_string(e + 1) +
                               ", which is owed in full (" + std::to_string(full) + ")");
            continue;
        }
        // For costs of 100 and 20, "40|7|9" gives 40 and 7, and the 9 is never read. With "40"
        // alone there is no bar, so the whole rest is the first part, more turns false and the
        // second entry stays at 20.
        const size_t bar = rest.find('|');
        const std::string_view part = rest.substr(0, bar);
        more = bar != std::string_view::npos;
        rest = more ? rest.substr(bar + 1) : std::string_view{};
        int left = 0;
        if (!ParsePart(part, left)) {
            problems.push_back(where + "part " + std::to_string(e + 1) +
                               " is not a whole number and is owed in full (" + std::to_string(full) + ")");
        } else if (left < 0 || left > full) {
            owed[e] = full;
            problems.push_back(where + "part " + std::to_string(e + 1) + " lies outside 0.." +
                               std::to_string(full) + " and reads as " + std::to_string(owed[e]));
        } else {
            owed[e] = left;
        }
    }
    return owed;
}

void GunShopPanel::ItemInfo::Load() {
    if (!item) return;
    std::vector<std::string> problems;
    const std::string upgradeKey = item->itemNameID + UPGRADE_SUFFIX;
    // The level has to be settled before the amounts are read, since GetCurrentItem uses it to
    // pick the costs they are checked against. A missing key reads as level 0.
    currentUpgrade = ReadUpgrade(Prefs::GetInt(upgradeKey, 0), upgradeKey, problems);
    remainUpgrades.clear();
    if (const ItemScriptable::ItemInfo* level = GetCurrentItem()) {
        const std::string remainsKey = item->itemNameID + REMAINS_SUFFIX;
        remainUpgrades =
            ReadRemains(Prefs::GetString(remainsKey, ""), level->upgradeCompounds, remainsKey, problems);
    }
    for (const std::string& problem : problems)
        platform::Log::Warning(problem);
}

void GunShopPanel::ItemInfo::Save() const {
    if (!item) return;
    Prefs::SetInt(item->itemNameID + UPGRADE_SUFFIX, currentUpgrade);
    // Amounts 40 and 7 become "40|7", the form ReadRemains splits again. The loop leaves a bar
    // after the last amount, which is removed only when there is text.
    std::string text;
    for (int owed : remainUpgrades) {
        text += std::to_string(owed);
        text += '|';
    }
    if (!text.empty()) text.pop_back();
    Prefs::SetString(item->itemNameID + REMAINS_SUFFIX, text);
}

void GunShopPanel::ItemInfo::Upgrade() {
    // Raised first, so that GetCurrentItem below already returns the new level, whose costs then
    // become owed in full.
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
    // Amounts of all kinds are added up alike: costs of 100 and 20 with 40 and 5 still owed give
    // (120 - 45) / 120 = 0.625. A level that costs nothing gives 1 instead of dividing by zero.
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
        // Loaded even when the clone or its card is missing, so that BuyItem works from the saved
        // progress all the same.
        info.Load();
        if (!card) continue;
        const int id = static_cast<int>(i);
        // Tested before anything reads the level: in the other two branches the item is set and
        // GetCurrentItem is not null, because Load has already turned a negative level into 0.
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

void GunShopPanel::BuyItem(int itemID) {
    if (itemID < 0 || static_cast<size_t>(itemID) >= items.size()) {
        platform::Log::Error("The gun shop has no item " + std::to_string(itemID), &GetSceneObject());
        return;
    }
    ItemInfo& info = items[static_cast<size_t>(itemID)];
    const ItemScriptable::ItemInfo* level = info.GetCurrentItem();
    if (!level) return; // maxed: its card no longer takes presses
    // A reference into the item, so each payment below changes its progress directly, and what a
    // press could not cover remains owed for the next one.
    std::vector<int>& owed = info.remainUpgrades;
    const std::vector<CompoundBase::CompundInfo>& costs = level->upgradeCompounds;
    if (owed.size() != costs.size()) { // never loaded: nothing of this level is paid
        owed.clear();
        for (const CompoundBase::CompundInfo& cost : costs)
            owed.push_back(cost.amount);
    }

    // What is paid, the shop's progress and the guns in hand are saved together or not at all.
    const platform::Prefs::CommitScope commit;
    // Each of these may be absent. Without a game the balance counts as 0, and without a stacker
    // the entries for carried pieces receive nothing.
    GamePanel* gamePanel = UIManager::instance ? UIManager::instance->gamePanel.Get() : nullptr;
    GameManager* game = GameManager::instance.Get();
    PlayerController* pc = LevelManager::instance ? LevelManager::instance->pc.Get() : nullptr;
    Stacker* stacker = pc ? pc->stacker.Get() : nullptr;

    size_t settled = 0;
    for (size_t e = 0; e < costs.size(); ++e) {
        int& left = owed[e];
        if (costs[e].compoundType == CompoundBase::CompoundType::money) {
            // Read anew for each entry, as an earlier money entry may have drawn on the balance. A
            // value above 0 also proves that game is set, which the branch without a panel relies
            // on.
            const int money = game ? game->money : 0;
            if (money > 0 && left > 0) {
                // With 30 held and 100 owed, 30 is paid and 70 stays owed.
                const int paid = money < left ? money : left;
                left -= paid;
                // The money panel shows and saves it; without the panel the balance is still saved.
                if (gamePanel)
                    gamePanel->AddMoney(-paid);
                else
                    game->AddMoney(-paid);
            }
        } else if (stacker) {
            while (left > 0) {
                // A null piece means the stacker has no more to give for this entry; the remainder
                // stays owed and the next entry gets its turn.
                platform::Transform* piece = stacker->RemoveFromStack(costs[e].compoundType);
                if (!piece) break;
                --left;
                // Destruction waits for the end of the frame; the column must not count it till then.
                piece->SetParent(nullptr, true);
                platform::Destroy(&piece->GetSceneObject());
            }
        }
        // Counts entries paid off by earlier presses too, so a level may be completed over several
        // visits. A level without cost entries completes at once, as 0 equals 0.
        if (left < 1) ++settled;
    }
    if (stacker) stacker->Save();

    ShopItem* card = CardAt(itemID);
    if (settled == costs.size()) {
        // Must come before the card is refreshed: isMaxed, GetCurrentItem and currentUpgrade below
        // all have to describe the level after the purchase.
        info.Upgrade();
        if (card) {
            // A consumable's card shows its next level too, or its holders would stay at zero.
            if (info.isMaxed())
                card->SetMaxed(info.item->upgrades.back(), info.maxedName);
            else
                card->UpdateItem(*info.GetCurrentItem(), info.remainUpgrades);
        }
        // Only the first listed item drives the weapon. It receives the number of levels bought,
        // so the first purchase passes 1.
        if (itemID == 0 && pc) pc->UpgradeWeapon(info.currentUpgrade);
    } else if (card) {
        card->UpdateRemainUpgrades(*level, owed);
        card->SetProgress(info.GetCompletedPercent());
    }
    // Runs after both branches, so it stores either the new level with its full costs or the same
    // level with its reduced amounts. The commit scope opened above still lasts here, which keeps
    // this together with the column and the money.
    info.Save();
}

void GunShopPanel::ClosePanel() {
    ActiveSmooth(false, CLOSE_DURATION);
    PlayerController* pc = LevelManager::instance ? LevelManager::instance->pc.Get() : nullptr;
    if (pc) pc->SetMoveState(true);
}

ShopItem* GunShopPanel::CardAt(int idx) const {
    const platform::Transform* parent = itemParent.Get();
    // A negative index is refused before the cast, which would turn it into a huge position. The
    // lookup expects the cards to be the first children of itemParent, in item order; another
    // child placed before them would shift every card.
    if (!parent || idx < 0) return nullptr;
    const platform::Transform* cardTransform = parent->GetChild(static_cast<size_t>(idx));
    return cardTransform ? cardTransform->GetSceneObject().GetComponent<ShopItem>() : nullptr;
}

platform::Button* GunShopPanel::GetItemButton(int idx) const {
    const ShopItem* card = CardAt(idx);
    return card ? card->GetButton() : nullptr;
}
