/*
 * Gives the shop tests a scene to run in, short ways to build items and levels, and helpers that
 * read a card back as plain values. SetUp fills the canvas, icon and template pointers, so a
 * derived fixture calls it before its own set-up. Tests then clone cards or build a panel from the
 * template, move time on in fixed steps, and compare the holders they find with expected lists.
 */
#pragma once
// A headless canvas with an icon table, a hand-made holder template at "UI/CompoundHolder" and a
// card template laid out like the game's: title, icon, progress bar, cost holders and a buy button.
#include "game/economy/CompoundContainer.h"
#include "game/shop/CompoundHolder.h"
#include "game/shop/ItemScriptable.h"
#include "game/shop/ShopItem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace shoptest {

using Kind = CompoundBase::CompoundType;

// Each call makes a new sprite, and sprites are compared by pointer, so two with the same name are
// still unequal. Keep the returned pointer when a test has to recognise it.
inline std::shared_ptr<platform::Sprite> NamedSprite(const char* name) {
    auto sprite = std::make_shared<platform::Sprite>();
    sprite->name = name;
    return sprite;
}

// The default icon is evaluated per call, so levels do not share one. The returned list must
// follow the member order of ItemInfo: title, icon, costs.
inline ItemScriptable::ItemInfo Level(const char* title, std::vector<CompoundBase::CompundInfo> costs,
                                      std::shared_ptr<platform::Sprite> icon = NamedSprite("level-icon")) {
    return {title, std::move(icon), std::move(costs)};
}

// A card's holder as a player sees it: kind, number, icon.
struct Shown {
    Kind kind;
    std::string count;
    std::shared_ptr<platform::Sprite> icon;
    // Compares the icon as a pointer, so a holder matches only if it shows the very sprite from
    // the icon table.
    bool operator==(const Shown&) const = default;
};

// gtest finds this through the namespace of Shown and uses it in failure messages; it has to stay
// in the same namespace as the type.
inline void PrintTo(const Shown& shown, std::ostream* os) {
    *os << CompoundBase::NameOf(shown.kind) << " x" << shown.count << " icon "
        << (shown.icon ? shown.icon->name : std::string("none"));
}

class ShopFixture : public testing::Test {
protected:
    static constexpr float FRAME = 1 / 60.0f;

    void SetUp() override {
        // The echo setting is global, so TearDown turns it back on for tests outside this fixture.
        platform::Log::SetEcho(false);
        canvas = &platform::SceneObject::Create("Canvas")->AddComponent<platform::Canvas>()->GetTransform();
        icons = platform::SceneObject::Create("Icons")->AddComponent<CompoundContainer>();
        icons->nullSprite = nullSprite;
        // The table shares the fixture's own sprite objects, which is what lets tests compare a
        // holder's icon with moneyIcon and the others.
        icons->compoundHolders = {{Kind::money, moneyIcon}, {Kind::wood, woodIcon}, {Kind::iron, ironIcon}};
        BuildHolderTemplate();
        cardTemplate = BuildCardTemplate();
    }
    void TearDown() override { platform::Log::SetEcho(true); }

    static platform::SceneObject* UiObject(const char* name, platform::Transform* parent) {
        platform::SceneObject* object = platform::SceneObject::Create(name, parent);
        platform::RectTransform::Ensure(*object);
        return object;
    }

    void BuildHolderTemplate() {
        platform::SceneObject* root = platform::Resources::CreateTemplate(ShopItem::HOLDER_PATH, "Holder");
        platform::RectTransform::Ensure(*root);
        // The root carries a disabled image of its own, so the icon has to be looked up on the
        // child and not on the holder itself.
        root->AddComponent<platform::Image>()->SetEnabled(false);
        auto* holder = root->AddComponent<CompoundHolder>();
        // Must stay the first child, because HoldersOf takes the icon from child 0.
        UiObject("Icon", &root->GetTransform())->AddComponent<platform::Image>();
        holder->counter = UiObject("Counter", &root->GetTransform())->AddComponent<platform::Text>();
    }

    platform::SceneObject* BuildCardTemplate() {
        platform::SceneObject* root = platform::Resources::CreateTemplate("test/Card", "Card");
        platform::RectTransform::Ensure(*root);
        auto* item = root->AddComponent<ShopItem>();
        platform::Transform* at = &root->GetTransform();
        item->itemName = UiObject("Title", at)->AddComponent<platform::Text>();
        item->itemIcon = UiObject("Icon", at)->AddComponent<platform::Image>();
        platform::SceneObject* bar = UiObject("Bar", at);
        auto* slider = bar->AddComponent<platform::Slider>();
        slider->fillRect = &platform::RectTransform::Ensure(*UiObject("Fill", &bar->GetTransform()));
        item->progressBar = slider;
        item->compoundsParent = &UiObject("Costs", at)->GetTransform();
        platform::SceneObject* button = UiObject("Buy", at);
        button->AddComponent<platform::Image>();
        button->AddComponent<platform::Button>()->onClick.Add(
            platform::Callback::Of<&ShopItem::BuyItem>(item));
        // The label sits two levels below the button, so code that looks only at direct children
        // will not find it; ButtonLabel searches the whole subtree.
        platform::SceneObject* frame = UiObject("Frame", &button->GetTransform());
        UiObject("Label", &frame->GetTransform())->AddComponent<platform::Text>()->text = "BUY";
        item->button = &button->GetTransform();
        return root;
    }

    // Without a parent the clone goes straight under the canvas.
    ShopItem* NewCard(platform::Transform* parent = nullptr) {
        platform::SceneObject* clone = platform::Instantiate(*cardTemplate, parent ? parent : canvas);
        return clone->GetComponent<ShopItem>();
    }

    // The card's holders in child order.
    static std::vector<Shown> HoldersOf(const ShopItem& card) {
        std::vector<Shown> shown;
        // A card whose cost parent is not set gives an empty list. Every child that is there must
        // be built like the holder template, since its parts are read without a check.
        const platform::Transform* parent = card.compoundsParent.Get();
        for (size_t c = 0; parent && c < parent->ChildCount(); ++c) {
            const platform::SceneObject& object = parent->GetChild(c)->GetSceneObject();
            const auto* holder = object.GetComponent<CompoundHolder>();
            const auto* icon =
                object.GetTransform().GetChild(0)->GetSceneObject().GetComponent<platform::Image>();
            shown.push_back({holder->cType, holder->counter->text, icon->sprite});
        }
        return shown;
    }
    static std::string ButtonLabel(const ShopItem& card) {
        return card.button->GetSceneObject().GetComponentInChildren<platform::Text>(true)->text;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine.RunFrame(FRAME);
    }
    // Rounds to the nearest whole frame: 0.6 seconds are 36 frames and 0.25 are 15. Without the
    // added half, a quotient just below 36 would be cut to 35.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds / FRAME + 0.5f)); }

    // Declared first and so destroyed last among the fixture's members. The plain pointers below
    // refer to scene objects and own nothing.
    platform::Engine engine;
    platform::Transform* canvas = nullptr;
    CompoundContainer* icons = nullptr;
    platform::SceneObject* cardTemplate = nullptr;
    std::shared_ptr<platform::Sprite> nullSprite = NamedSprite("null");
    std::shared_ptr<platform::Sprite> moneyIcon = NamedSprite("money");
    std::shared_ptr<platform::Sprite> woodIcon = NamedSprite("wood");
    std::shared_ptr<platform::Sprite> ironIcon = NamedSprite("iron");
};

} // namespace shoptest
