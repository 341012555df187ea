// The shop card: what it shows for a level, how it follows payments, and the maxed state.
#include "tests/game/shop/ShopFixture.h"

#include "platform/tween/Ease.h"
#include "platform/ui/UISystem.h"

namespace shoptest {
namespace {

// Builds a fresh card for each scenario, feeds it a level together with the amounts still owed,
// and reads back its name, icon, bar, button and cost holders. The owed amounts are a plain list
// parallel to the level's costs, so the index alone ties an amount to its kind when holders are
// created. A settled holder leaves only at the end of a frame, so the tests run a frame before
// they compare holders after a change. The bar moves over simulated time, so its final value is
// read after the half second its tween takes.
class ShopItemTest : public ShopFixture {};

TEST_F(ShopItemTest, AnUpgradeCardShowsTitleIconBarAndOneHolderPerOwedEntry) {
    ShopItem* card = NewCard();
    const auto level = Level("PISTOL", {{Kind::money, 10}, {Kind::wood, 3}, {Kind::iron, 2}});
    // The wood entry is already paid: it gets no holder.
    card->InitializeUpgrade(4, level, {6, 0, 2}, 0.25f);

    EXPECT_EQ(card->itemName->text, "PISTOL");
    EXPECT_EQ(card->itemIcon->sprite, level.upgradeIcon);
    EXPECT_FLOAT_EQ(card->progressBar->Value(), 0.25f) << "the bar is set at once, not tweened";
    EXPECT_EQ(card->itemID, 4);
    EXPECT_EQ(HoldersOf(*card),
              (std::vector<Shown>{{Kind::money, "6", moneyIcon}, {Kind::iron, "2", ironIcon}}));
    EXPECT_EQ(ButtonLabel(*card), "BUY");
    EXPECT_TRUE(card->GetButton()->interactable);

    // Holders line up instead of piling on one spot.
    const platform::Transform* costs = card->compoundsParent.Get();
    const auto first = costs->GetChild(0)->GetSceneObject().GetComponent<platform::RectTransform>();
    const auto second = costs->GetChild(1)->GetSceneObject().GetComponent<platform::RectTransform>();
    // Iron is the third cost but takes the second slot, because the paid wood in between made no
    // holder. Slots go by holders created; placing by cost index would put iron two spacings away
    // from the money.
    EXPECT_EQ(second->AnchoredPosition() - first->AnchoredPosition(), card->holderSpacing);
}

TEST_F(ShopItemTest, AConsumableCardHidesItsBarAndNeverMovesIt) {
    ShopItem* card = NewCard();
    card->InitializeConsumable(1, Level("AMMO", {{Kind::money, 5}}), {5});
    EXPECT_FALSE(card->progressBar->GetSceneObject().ActiveSelf());
    const float before = card->progressBar->Value();

    card->SetProgress(0.8f);
    // One second is twice the length of a bar tween, so a tween started by mistake would have
    // reached 0.8 by now.
    Seconds(1);
    EXPECT_FLOAT_EQ(card->progressBar->Value(), before) << "a hidden bar is never updated";
    EXPECT_EQ(HoldersOf(*card), (std::vector<Shown>{{Kind::money, "5", moneyIcon}}));
}

TEST_F(ShopItemTest, TheBarTweensToTheNewShareOverHalfASecondEasingOut) {
    ShopItem* card = NewCard();
    card->InitializeUpgrade(0, Level("PISTOL", {{Kind::money, 10}, {Kind::wood, 3}}), {10, 3}, 0);

    card->SetProgress(7.0f / 13.0f);
    EXPECT_FLOAT_EQ(card->progressBar->Value(), 0) << "moves over time, not at once";
    Seconds(0.25f);
    // The share is 7 paid out of 10 + 3 = 13, about 0.538. OutQuart at half time is 1 - 0.5^4 =
    // 0.9375, so the bar should stand near 0.505, while a linear tween would only be at 0.269.
    const float expectedHalf = (7.0f / 13.0f) * platform::EaseAt(platform::Ease::OutQuart, 0.5f);
    EXPECT_NEAR(card->progressBar->Value(), expectedHalf, 0.02f);
    EXPECT_GT(card->progressBar->Value(), 0.5f * 7.0f / 13.0f) << "OutQuart is ahead of linear at half time";

    // A new share replaces the running tween and starts from where the bar stands.
    const float midway = card->progressBar->Value();
    card->SetProgress(1);
    Frames(1);
    EXPECT_GE(card->progressBar->Value(), midway) << "no jump back to the old start";
    // The replacing tween has its own full half second. With the single frame already run, this
    // wait goes past its end, so the exact value 1 can be expected.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(card->progressBar->Value(), 1);
}

TEST_F(ShopItemTest, PaymentsDropCountsAndRemoveSettledHolders) {
    struct Case {
        const char* name;
        std::vector<CompoundBase::CompundInfo> costs;
        std::vector<int> atStart;
        std::vector<int> afterPayment;
        std::vector<std::pair<Kind, const char*>> shown; // after the frame
    };
    const Case cases[] = {
        {"wood settled, money dropped",
         {{Kind::money, 10}, {Kind::wood, 3}},
         {10, 3},
         {6, 0},
         {{Kind::money, "6"}}},
        {"nothing paid keeps the numbers",
         {{Kind::money, 10}, {Kind::wood, 3}},
         {10, 3},
         {10, 3},
         {{Kind::money, "10"}, {Kind::wood, "3"}}},
        // Both wood holders match the first wood entry and show its amount.
        {"a kind listed twice",
         {{Kind::wood, 4}, {Kind::wood, 2}},
         {4, 2},
         {1, 2},
         {{Kind::wood, "1"}, {Kind::wood, "1"}}},
        {"a kind listed twice, first settled", {{Kind::wood, 4}, {Kind::wood, 2}}, {4, 2}, {0, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShopItem* card = NewCard();
        const auto level = Level("LEVEL", c.costs);
        card->InitializeUpgrade(0, level, c.atStart, 0);
        // The card was built from the starting amounts, and this call gets the same level with new
        // ones. The holders look up their entry by kind here, so a repeated kind resolves to the
        // first index.
        card->UpdateRemainUpgrades(level, c.afterPayment);
        Frames(1);
        std::vector<Shown> expected;
        // The cases use only money and wood, so whatever is not money gets the wood icon. A case
        // with iron would need its own branch here.
        for (const auto& [kind, count] : c.shown)
            expected.push_back({kind, count, kind == Kind::money ? moneyIcon : woodIcon});
        EXPECT_EQ(HoldersOf(*card), expected);
    }
}

TEST_F(ShopItemTest, AHolderOfAKindTheLevelDoesNotListIsLeftAlone) {
    ShopItem* card = NewCard();
    // Iron is the first holder on the card, while money is at index 0 of the later level. A lookup
    // by position instead of kind would hand the 0 to the iron holder and remove the wrong one.
    card->InitializeUpgrade(0, Level("OLD", {{Kind::iron, 5}, {Kind::money, 3}}), {5, 3}, 0);
    // The money-only level knows nothing about the iron holder.
    card->UpdateRemainUpgrades(Level("NEW", {{Kind::money, 3}}), {0});
    Frames(1);
    EXPECT_EQ(HoldersOf(*card), (std::vector<Shown>{{Kind::iron, "5", ironIcon}}));
}

TEST_F(ShopItemTest, UpdateItemShowsTheNextLevelWithFullCostsAndAnEmptyBar) {
    ShopItem* card = NewCard();
    // The wood is already paid, so the card starts with one holder. That one and the two of the
    // next level make the 3 children counted right after the update.
    card->InitializeUpgrade(2, Level("PISTOL", {{Kind::money, 10}, {Kind::wood, 3}}), {1, 0}, 0.9f);
    const auto next = Level("MAC", {{Kind::iron, 4}, {Kind::money, 20}}, NamedSprite("mac"));

    card->SetProgress(1); // the press that settled the level is still moving the bar
    Frames(2);
    card->UpdateItem(next, {4, 20});
    // The old holders leave at the end of the frame; the new ones are already behind them.
    EXPECT_EQ(card->compoundsParent->ChildCount(), 3u);
    Frames(1);
    EXPECT_EQ(HoldersOf(*card),
              (std::vector<Shown>{{Kind::iron, "4", ironIcon}, {Kind::money, "20", moneyIcon}}));
    EXPECT_EQ(card->itemName->text, "MAC");
    EXPECT_EQ(card->itemIcon->sprite, next.upgradeIcon);
    EXPECT_FLOAT_EQ(card->progressBar->Value(), 0);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(card->progressBar->Value(), 0) << "the old level's bar tween is gone";
    EXPECT_EQ(card->itemID, 2) << "the card keeps its own id";
    // Child 0 is the new iron holder only because a frame has passed; before it, the leaving money
    // holder still stood there. The leaving holder must not be counted when slots are given out,
    // or iron would start one spacing further on.
    const auto firstNew =
        card->compoundsParent->GetChild(0)->GetSceneObject().GetComponent<platform::RectTransform>();
    EXPECT_EQ(firstNew->AnchoredPosition(), platform::Vector2::Zero())
        << "new holders start at the first slot";
}

TEST_F(ShopItemTest, AMaxedCardReadsMaxedHasNoHoldersAFullBarAndCannotBePressed) {
    ShopItem* card = NewCard();
    const auto last = Level("SCORPION", {{Kind::money, 60}, {Kind::iron, 10}}, NamedSprite("scorpion"));
    card->InitializeUpgrade(0, last, {60, 10}, 0);

    card->SetMaxed(last, "ALL GUNS");
    // Long enough for both delayed effects: the settled holders leave at the end of a frame and
    // the bar needs half a second to fill.
    Seconds(0.6f);
    EXPECT_EQ(card->itemName->text, "ALL GUNS");
    EXPECT_EQ(card->itemIcon->sprite, last.upgradeIcon);
    EXPECT_EQ(ButtonLabel(*card), "MAXED") << "the label sits below the button object";
    EXPECT_FALSE(card->GetButton()->interactable);
    EXPECT_FALSE(platform::UISystem::Get().ClickButton(*card->GetButton()));
    EXPECT_TRUE(HoldersOf(*card).empty());
    EXPECT_FLOAT_EQ(card->progressBar->Value(), 1);
}

TEST_F(ShopItemTest, MissingIconsTemplatesAndPartsNeverStopACard) {
    // A kind without an icon row shows the table's null sprite; without any table the icon stays empty.
    icons->compoundHolders = {{Kind::money, moneyIcon}};
    ShopItem* card = NewCard();
    card->InitializeUpgrade(0, Level("WOOD ONLY", {{Kind::wood, 2}}, nullptr), {2}, 0);
    EXPECT_EQ(HoldersOf(*card), (std::vector<Shown>{{Kind::wood, "2", nullSprite}}));
    EXPECT_EQ(card->itemIcon->sprite, nullptr) << "a level without an icon shows none";

    // Destroyed at once, so the table is already gone when the next card is set up without a frame
    // in between.
    platform::DestroyImmediate(icons);
    ShopItem* bare = NewCard();
    bare->InitializeUpgrade(0, Level("NO TABLE", {{Kind::iron, 3}}), {3}, 0);
    EXPECT_EQ(HoldersOf(*bare), (std::vector<Shown>{{Kind::iron, "3", nullptr}}));

    // A level with more entries than owed amounts, and a card with no parts at all.
    bare->UpdateRemainUpgrades(Level("LONGER", {{Kind::money, 1}, {Kind::iron, 3}}), {1});
    auto* empty = platform::SceneObject::Create("Empty")->AddComponent<ShopItem>();
    // This card has no bar, name, icon, button or holder parent, so each call from here on has to
    // cope with null parts while still going through the usual order of a card's life.
    empty->InitializeUpgrade(0, Level("X", {{Kind::money, 1}}), {1}, 0.5f);
    empty->SetProgress(1);
    empty->SetMaxed(Level("X", {}), "DONE");
    empty->UpdateItem(Level("Y", {{Kind::wood, 1}}), {1});
    empty->BuyItem();
    EXPECT_EQ(empty->GetButton(), nullptr);
    Frames(2);
    // Iron is at index 1 of the longer level, but only one amount was passed, so there is nothing
    // to read for it and the holder keeps its 3.
    EXPECT_EQ(HoldersOf(*bare), (std::vector<Shown>{{Kind::iron, "3", nullptr}}));
}

} // namespace
} // namespace shoptest
