/*
 * Drives one shop card from the level data and owed amounts its caller passes in; the card keeps
 * no copy of either. An initializer fills the card first and stores the item's id, which later
 * level changes and button presses reuse. Partial payments then refresh the existing cost holders,
 * while a new level discards them and builds fresh ones. Whether the progress bar's object is
 * active decides if the later steps touch the bar, so hiding it once is enough for a consumable.
 */
#include "game/shop/ShopItem.h"

#include "game/shop/CompoundHolder.h"
#include "game/shop/GunShopPanel.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Mathf.h"
#include "platform/tween/Tween.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>

using platform::Transform;
namespace Tween = platform::Tween;

void ShopItem::InitializeUpgrade(int id, const ItemScriptable::ItemInfo& item,
                                 const std::vector<int>& remains, float progress) {
    // Set directly rather than tweened, so the card opens at the share already paid.
    if (platform::Slider* bar = progressBar.Get()) bar->SetValue(progress);
    InitializeNormally(id, item, remains);
}

void ShopItem::InitializeConsumable(int id, const ItemScriptable::ItemInfo& item,
                                    const std::vector<int>& remains) {
    // Switching the bar's object off is also the marker BarShown reads: UpdateItem and SetProgress
    // then leave the bar alone.
    if (platform::Slider* bar = progressBar.Get()) bar->GetSceneObject().SetActive(false);
    InitializeNormally(id, item, remains);
}

void ShopItem::InitializeNormally(int id, const ItemScriptable::ItemInfo& item,
                                  const std::vector<int>& remains) {
    if (platform::Text* title = itemName.Get()) title->text = item.upgradeName;
    if (platform::Image* icon = itemIcon.Get()) icon->sprite = item.upgradeIcon;
    // BuyItem hands this id to the panel, and UpdateItem passes it back in when the level changes.
    itemID = id;

    const platform::SceneObject* holderTemplate = platform::Resources::Load(HOLDER_PATH);
    Transform* parent = compoundsParent.Get();
    if (!holderTemplate || !parent) return;
    // Entries already paid get no holder. Holders of a replaced level may still be children until the
    // end of the frame, so the new ones are placed by their own count.
    int slot = 0;
    // Both sizes bound the loop, so a shorter `remains` leaves the extra cost entries without
    // holders. With remains {0, 5, 3} the second entry takes slot 0 and the third slot 1.
    for (size_t i = 0; i < item.upgradeCompounds.size() && i < remains.size(); ++i) {
        if (remains[i] == 0) continue;
        platform::SceneObject* clone = platform::Instantiate(*holderTemplate, parent);
        if (!clone) continue;
        PlaceHolder(clone->GetTransform(), slot++);
        if (CompoundHolder* holder = clone->GetComponent<CompoundHolder>())
            holder->Initialize(item.upgradeCompounds[i].compoundType, remains[i]);
    }
}

// Switches the card to another level. The holders have to be rebuilt here because
// UpdateRemainUpgrades only changes or removes existing ones and never creates any.
void ShopItem::UpdateItem(const ItemScriptable::ItemInfo& item, const std::vector<int>& remains) {
    DestroyHolders();
    if (BarShown()) {
        // A bar still tweening towards the old level's share would fill the new, unpaid level.
        platform::Tween::Kill(*progressBar);
        progressBar->SetValue(0);
    }
    InitializeNormally(itemID, item, remains);
}

// Refreshes the cost row after a payment by matching each holder to a cost entry through its
// compound type, since holders don't store their entry index.
void ShopItem::UpdateRemainUpgrades(const ItemScriptable::ItemInfo& itemInfo,
                                    const std::vector<int>& remains) {
    Transform* parent = compoundsParent.Get();
    if (!parent) return;
    int slot = 0; // the holders that stay close up the gaps
    for (size_t c = 0; c < parent->ChildCount(); ++c) {
        CompoundHolder* holder = parent->GetChild(c)->GetSceneObject().GetComponent<CompoundHolder>();
        if (!holder) continue;
        // Two entries of one kind both match the first of them.
        size_t entry = 0;
        while (entry < itemInfo.upgradeCompounds.size() &&
               itemInfo.upgradeCompounds[entry].compoundType != holder->cType)
            ++entry;
        // A holder without a matching entry or owed amount keeps its text but still takes a slot,
        // so the others don't overlap it.
        if (entry >= itemInfo.upgradeCompounds.size() || entry >= remains.size()) {
            PlaceHolder(holder->GetTransform(), slot++);
            continue;
        }
        // A fully paid entry loses its holder without advancing `slot`, so the next holder moves
        // into its place.
        if (remains[entry] < 1) {
            platform::Destroy(&holder->GetSceneObject());
            continue;
        }
        holder->SetText(remains[entry]);
        PlaceHolder(holder->GetTransform(), slot++);
    }
}

void ShopItem::SetProgress(float progress) {
    if (!BarShown()) return;
    platform::Slider& bar = *progressBar;
    // Only one tween may drive the bar; an older one would keep pulling it towards its own share.
    platform::Tween::Kill(bar);
    platform::Tween::SliderValue(bar, progress, PROGRESS_DURATION).SetEase(platform::Ease::OutQuart);
}

// Final state of the card: the icon comes from the given level, the title from `maxedName`, and no
// costs remain. The button stays visible but stops taking presses.
void ShopItem::SetMaxed(const ItemScriptable::ItemInfo& item, const std::string& maxedName) {
    if (platform::Text* title = itemName.Get()) title->text = maxedName;
    if (platform::Image* icon = itemIcon.Get()) icon->sprite = item.upgradeIcon;
    if (Transform* buttonTransform = button.Get()) {
        if (auto* label = buttonTransform->GetSceneObject().GetComponentInChildren<platform::Text>(true))
            label->text = MAXED_TEXT;
    }
    if (platform::Button* buy = GetButton()) buy->interactable = false;
    DestroyHolders();
    SetProgress(1);
}

platform::Button* ShopItem::GetButton() const {
    Transform* buttonTransform = button.Get();
    return buttonTransform ? buttonTransform->GetSceneObject().GetComponent<platform::Button>() : nullptr;
}

void ShopItem::BuyItem() {
    if (GunShopPanel* panel = GetComponentInParent<GunShopPanel>()) panel->BuyItem(itemID);
}

void ShopItem::ShowCanPay(bool canPay) {
    // Recorded even when there is no button to tint, so ShowsCanPay reports the last state asked
    // for.
    canPayShown = canPay;
    constexpr platform::Color DIMMED{0.55f, 0.55f, 0.55f, 0.7f};
    if (platform::Button* buy = GetButton())
        buy->colors.normalColor = canPay ? platform::Color::White() : DIMMED;
}

void ShopItem::Celebrate() {
    if (platform::Image* card = face.Get()) {
        Tween::Complete(*card); // a flash still running lands on the card's own colour first
        const platform::Color rest = card->color;
        card->color = platform::Color::White();
        Tween::Color(*card, rest, FLASH_TIME).SetEase(platform::Ease::OutQuad);
    }
    // Finishing a running punch first returns the card to its resting scale; otherwise the new
    // punch would start from a distorted one and settle there.
    Tween::Complete(GetTransform());
    Tween::PunchScale(GetTransform(), {0.06f, 0.06f, 0.06f}, FLASH_TIME, 6, 0.5f);
    const Transform* from = button.Get();
    const auto* fromRect = from ? from->GetSceneObject().GetComponent<platform::RectTransform>() : nullptr;
    if (!fromRect) return;
    const platform::Vector2 start = fromRect->AnchoredPosition(); // the coins share the button's anchors
    // Counting at least two coins keeps the divisor at 1 or more, so a single coin doesn't divide
    // zero by zero.
    const float last = static_cast<float>(std::max<size_t>(burst.size(), 2) - 1);
    for (size_t i = 0; i < burst.size(); ++i) {
        Transform* coin = burst[i].Get();
        auto* rect = coin ? coin->GetSceneObject().GetComponent<platform::RectTransform>() : nullptr;
        auto* image = coin ? coin->GetSceneObject().GetComponent<platform::Image>() : nullptr;
        if (!rect || !image) continue;
        // Spread evenly over the upper half circle, so the burst reads the same every time.
        const float angle = platform::Mathf::PI * (0.1f + 0.8f * static_cast<float>(i) / last);
        // Coins restart from the button, opaque, so a move or fade left from an earlier burst must
        // not go on changing them.
        Tween::Kill(*rect);
        Tween::Kill(*image);
        rect->SetAnchoredPosition(start);
        platform::Color c = image->color;
        c.a = 1;
        image->color = c;
        coin->GetSceneObject().SetActive(true);
        const platform::Vector2 to =
            start + platform::Vector2{std::cos(angle), std::sin(angle)} * BURST_REACH;
        Tween::AnchorPos(*rect, to, BURST_TIME).SetEase(platform::Ease::OutCubic);
        // The coin stays opaque for the first 0.3 s and fades over the last 0.3 s, reaching zero
        // alpha as its flight ends.
        Tween::Fade(*image, 0, BURST_TIME * 0.5f).SetDelay(BURST_TIME * 0.5f);
    }
}

void ShopItem::DestroyHolders() {
    Transform* parent = compoundsParent.Get();
    if (!parent) return;
    for (size_t c = 0; c < parent->ChildCount(); ++c)
        platform::Destroy(&parent->GetChild(c)->GetSceneObject());
}

// Slot 0 sits on the anchor; with the default spacing slot 2 lies 300 units to its right.
void ShopItem::PlaceHolder(Transform& holder, int slot) const {
    if (auto* rect = holder.GetSceneObject().GetComponent<platform::RectTransform>())
        rect->SetAnchoredPosition(holderSpacing * static_cast<float>(slot));
}

// Reads the bar's own flag, so a bar under an inactive parent still counts as shown and keeps
// receiving values.
bool ShopItem::BarShown() const {
    const platform::Slider* bar = progressBar.Get();
    return bar && bar->GetSceneObject().ActiveSelf();
}
