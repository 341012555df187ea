/*
 * Turns the shop data file into registered items and UI templates, then builds the shop window
 * from them. RegisterShop has to run first: it loads the catalog and registers it, its items and
 * the holder and card templates under resource paths. BuildGunShopPanel later fetches the catalog
 * and the card template by those same paths, so the two steps are joined through Resources and not
 * by shared variables. The window is sized for one card per catalog entry, but the cards are not
 * made here: the panel is handed the item list, the card template and the parent to put them
 * under.
 */
#include "content/Shop.h"
#include "content/Guns.h"

#include "content/ShopData.h"
#include "content/Sprites.h"
#include "game/economy/CompoundContainer.h"
#include "game/shop/CompoundHolder.h"
#include "game/shop/GunShopPanel.h"
#include "game/shop/ShopItem.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <memory>

namespace content {
namespace {

using platform::Color;
using platform::Image;
using platform::RectTransform;
using platform::SceneObject;
using platform::Text;
using platform::TextAnchor;
using platform::Transform;
using platform::Vector2;

constexpr Color CARD_COLOR{0.97f, 0.94f, 0.86f, 1};
constexpr Color INK{0.22f, 0.17f, 0.12f, 1};
constexpr Color BUY_GREEN{0.30f, 0.69f, 0.31f, 1};
constexpr Color CLOSE_RED{0.86f, 0.30f, 0.26f, 1};
constexpr Color BAR_BACK{0.35f, 0.30f, 0.25f, 0.35f};
constexpr Color BAR_FILL{0.98f, 0.76f, 0.18f, 1};
constexpr Color HOLDER_BACK{0, 0, 0, 0.35f};
constexpr Color WINDOW_COLOR{0.45f, 0.31f, 0.20f, 1};
constexpr float LIST_TOP = 160; // the window's title band above the cards

// A UI object placed by its anchor point, pivot and size, under `parent`.
SceneObject* Rect(const char* name, Transform& parent, Vector2 anchor, Vector2 pivot, Vector2 position,
                  Vector2 size) {
    SceneObject* object = SceneObject::Create(name, &parent);
    RectTransform& rect = RectTransform::Ensure(*object);
    // Both anchors are the same point, so the object does not stretch with its parent and the size
    // delta is its full size.
    rect.SetAnchors(anchor, anchor);
    rect.pivot = pivot;
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return object;
}

Image* AddImage(SceneObject& object, const char* sprite, Color color, bool touchTarget) {
    auto* image = object.AddComponent<Image>();
    // A null sprite name leaves the image without a sprite from here: a plain colour block, or an
    // icon slot to be filled later.
    if (sprite) image->sprite = GetSprite(sprite);
    image->color = color;
    image->raycastTarget = touchTarget;
    return image;
}

Text* AddText(SceneObject& object, const std::string& value, int size, TextAnchor alignment, Color color) {
    auto* text = object.AddComponent<Text>();
    text->text = value;
    text->fontSize = size;
    text->alignment = alignment;
    text->color = color;
    // Text takes no touches, so a press on a button's label reaches the button's own image behind
    // it.
    text->raycastTarget = false;
    return text;
}

// Root: a background image (switched off; the carried counter switches it on), first child: the icon,
// then the number.
void RegisterHolderTemplate() {
    SceneObject* root = platform::Resources::CreateTemplate(ShopItem::HOLDER_PATH, "CompoundHolder");
    RectTransform& rect = RectTransform::Ensure(*root);
    rect.SetAnchors({0, 0.5f}, {0, 0.5f});
    rect.pivot = {0, 0.5f};
    rect.SetSizeDelta({140, 70});
    AddImage(*root, SpriteNames::ROUNDED, HOLDER_BACK, false)->SetEnabled(false);
    auto* holder = root->AddComponent<CompoundHolder>();

    // Left to right in the 140 wide root: the icon covers 6 to 64 and the number 68 to 140, so
    // widening one means moving the other or growing the root.
    SceneObject* icon = Rect("Icon", root->GetTransform(), {0, 0.5f}, {0, 0.5f}, {6, 0}, {58, 58});
    AddImage(*icon, nullptr, Color::White(), false)->preserveAspect = true;
    SceneObject* count = Rect("Counter", root->GetTransform(), {0, 0.5f}, {0, 0.5f}, {68, 0}, {72, 60});
    holder->counter = AddText(*count, "0", 40, TextAnchor::MiddleLeft, Color::White());
    holder->counter->resizeTextForBestFit = true; // three digits stay on one line
    holder->counter->resizeTextMinSize = 12;
}

// A card: icon on the left, title, progress bar and owed costs in the middle, buy button on the right.
void RegisterCardTemplate() {
    SceneObject* root = platform::Resources::CreateTemplate(SHOP_ITEM_TEMPLATE, "ShopItem");
    RectTransform& rect = RectTransform::Ensure(*root);
    // Anchor and pivot are both at the top centre, so a card's position is the offset of its top
    // edge from the top of the list.
    rect.SetAnchors({0.5f, 1}, {0.5f, 1});
    rect.pivot = {0.5f, 1};
    rect.SetSizeDelta({900, 230});
    AddImage(*root, SpriteNames::ROUNDED, CARD_COLOR, true);
    auto* card = root->AddComponent<ShopItem>();
    Transform& at = root->GetTransform();

    // The card's columns, measured from its left edge: the icon's disc covers 24 to 194, the title
    // 215 to 655, and the buy button, centred at 900 - 124 = 776, covers 676 to 876. A wider title
    // or cost strip would run under the button.
    SceneObject* iconBack = Rect("IconBack", at, {0, 0.5f}, {0, 0.5f}, {24, 0}, {170, 170});
    AddImage(*iconBack, SpriteNames::CIRCLE, Color{0.85f, 0.78f, 0.62f, 1}, false);
    SceneObject* icon =
        Rect("Icon", iconBack->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {120, 120});
    card->itemIcon = AddImage(*icon, nullptr, Color::White(), false);
    card->itemIcon->preserveAspect = true;

    SceneObject* title = Rect("Title", at, {0, 1}, {0, 1}, {215, -18}, {440, 64});
    card->itemName = AddText(*title, "", 46, TextAnchor::MiddleLeft, INK);

    SceneObject* bar = Rect("ProgressBar", at, {0, 1}, {0, 1}, {215, -96}, {420, 26});
    AddImage(*bar, SpriteNames::ROUNDED, BAR_BACK, false);
    auto* slider = bar->AddComponent<platform::Slider>();
    // The slider only displays progress, so the player must not be able to drag it.
    slider->interactable = false;
    SceneObject* fill = SceneObject::Create("Fill", &bar->GetTransform());
    RectTransform& fillRect = RectTransform::Ensure(*fill);
    fillRect.Stretch();
    AddImage(*fill, SpriteNames::ROUNDED, BAR_FILL, false);
    // The slider shows its value through this rectangle, so it is assigned before the value is
    // set. The value starts at zero without raising a change event.
    slider->fillRect = &fillRect;
    slider->SetValueWithoutNotify(0);
    card->progressBar = slider;

    // The holders' numbers are light, so they sit on a dark strip.
    SceneObject* strip = Rect("CostStrip", at, {0, 0}, {0, 0}, {205, 16}, {460, 80});
    AddImage(*strip, SpriteNames::ROUNDED, INK, false);
    // The holders' parent lies 10 units inside the strip on the left and right and 2 above and
    // below. The strip's top is at 16 + 80 = 96 from the card's bottom, and the progress bar ends
    // at 230 - 96 - 26 = 108, which leaves 12 between them.
    SceneObject* costs = Rect("Costs", at, {0, 0}, {0, 0}, {215, 18}, {440, 76});
    card->compoundsParent = &costs->GetTransform();

    // A centred pivot: a tutorial hint on the button points at its middle.
    SceneObject* buy = Rect("BuyButton", at, {1, 0.5f}, {0.5f, 0.5f}, {-124, 0}, {200, 120});
    auto* buyButton = buy->AddComponent<platform::Button>();
    // The green image is both what the button tints and what takes the touch, as the label above
    // it ignores touches.
    buyButton->targetGraphic = AddImage(*buy, SpriteNames::ROUNDED, BUY_GREEN, true);
    buyButton->onClick.Add(platform::Callback::Of<&ShopItem::BuyItem>(card));
    SceneObject* label = SceneObject::Create("Label", &buy->GetTransform());
    RectTransform::Ensure(*label).Stretch();
    AddText(*label, "BUY", 44, TextAnchor::MiddleCenter, Color::White());
    card->button = &buy->GetTransform();
}

} // namespace

bool RegisterShop(const std::filesystem::path& shopFile, std::string& error) {
    auto catalog = std::make_shared<ShopCatalog>();
    const auto guns = FindGuns();
    // With no guns registered the count passed is 0, and then a first item with even one level is
    // refused. A failed load returns here, before anything has been registered.
    if (!LoadShopCatalog(shopFile, guns ? guns->guns.size() : 0, *catalog, error)) return false;
    catalog->name = SHOP_CATALOG_PATH;
    // The loader has refused duplicate ids, so no item replaces another under its path. The
    // registry and the catalog share the same item objects.
    for (const ShopCatalog::Entry& entry : catalog->entries)
        platform::Resources::Register("items/" + entry.item->itemNameID, entry.item);
    platform::Resources::Register(SHOP_CATALOG_PATH, catalog);
    RegisterHolderTemplate();
    RegisterCardTemplate();
    return true;
}

CompoundContainer* BuildCompoundContainer() {
    auto* container = SceneObject::Create("CompoundContainer")->AddComponent<CompoundContainer>();
    container->nullSprite = GetSprite(SpriteNames::CIRCLE);
    // The table follows KINDS, so a kind added there gets its entry here without a change, but it
    // also needs a sprite of the same name.
    for (const CompoundBase::KindDef& kind : CompoundBase::KINDS) // each icon is named as its kind
        container->compoundHolders.push_back({kind.type, GetSprite(std::string(kind.name))});
    return container;
}

GunShopPanel* BuildGunShopPanel(Transform& gamePanel) {
    SceneObject* root = SceneObject::Create("GunShopPanel", &gamePanel);
    RectTransform::Ensure(*root).Stretch();
    // The dimmed backdrop takes the touches, so the joystick rests while the shop is open.
    AddImage(*root, nullptr, Color{0, 0, 0, 0.55f}, true);
    // The panel starts fully transparent, and it is switched off at the end as well, so showing it
    // takes both activating the root and raising this alpha.
    root->AddComponent<platform::CanvasGroup>()->alpha = 0;
    auto* panel = root->AddComponent<GunShopPanel>();

    // The window fits its cards: a title band, one row per item and a margin.
    const auto catalog = platform::Resources::Load<ShopCatalog>(SHOP_CATALOG_PATH);
    // Without a catalog the window is still built, with its title and close button but no rows,
    // 160 + 0 + 30 = 190 high.
    const size_t rows = catalog ? catalog->entries.size() : 0;
    // Cards step downwards, so the spacing's y is negative and is negated to give a height. If it
    // were -250, three items would make a list 750 high and a window of 160 + 750 + 30 = 940.
    const float listHeight = static_cast<float>(rows) * -panel->cardSpacing.y;
    SceneObject* window = Rect("Window", root->GetTransform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0},
                               {980, LIST_TOP + listHeight + 30});
    AddImage(*window, nullptr, WINDOW_COLOR, true);
    Transform& inside = window->GetTransform();
    SceneObject* title = Rect("Title", inside, {0.5f, 1}, {0.5f, 1}, {0, -30}, {700, 100});
    AddText(*title, "GUN SHOP", 72, TextAnchor::MiddleCenter, Color::White());

    // The button ends 24 + 110 = 134 below the window's top and the title at 130, both within the
    // 160 of LIST_TOP, so neither overlaps the first card.
    SceneObject* close = Rect("CloseButton", inside, {1, 1}, {1, 1}, {-24, -24}, {110, 110});
    auto* closeButton = close->AddComponent<platform::Button>();
    closeButton->targetGraphic = AddImage(*close, SpriteNames::ROUNDED, CLOSE_RED, true);
    closeButton->onClick.Add(platform::Callback::Of<&GunShopPanel::ClosePanel>(panel));
    SceneObject* cross = SceneObject::Create("Label", &close->GetTransform());
    RectTransform::Ensure(*cross).Stretch();
    AddText(*cross, "X", 64, TextAnchor::MiddleCenter, Color::White());

    // As wide as a card, 900, which leaves a margin of 40 on each side of the 980 wide window.
    SceneObject* items = Rect("Items", inside, {0.5f, 1}, {0.5f, 1}, {0, -LIST_TOP}, {900, listHeight});
    panel->itemParent = &items->GetTransform();
    panel->shopItemPrefab = platform::Resources::Load(SHOP_ITEM_TEMPLATE);
    if (!catalog) platform::Log::Error("The gun shop has no items: the shop data is not registered", root);
    // Rows is 0 when the catalog is null, so the body does not run and cannot dereference it. The
    // items keep the file's order.
    for (size_t i = 0; i < rows; ++i) {
        GunShopPanel::ItemInfo info;
        info.maxedName = catalog->entries[i].maxedName;
        info.item = catalog->entries[i].item;
        panel->items.push_back(std::move(info));
    }
    root->SetActive(false);
    return panel;
}

} // namespace content
