// The gun shop answering the player on the real island: its BUY button shows whether what is carried
// or held can pay the next part now, and a purchase that completes a level flashes the card, plays its
// sound, bursts coins and pops the new gun into the hand. Presses do what they always did.
#include "tests/support/PlayedIsland.h"

#include "game/player/GunBase.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHand.h"
#include "game/services/SoundManager.h"
#include "game/services/SoundNames.h"
#include "game/shop/GunShopPanel.h"
#include "game/shop/ShopItem.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace {

using OrvoTemplate::SoundManager;
using OrvoTemplate::UIManager;
namespace Names = OrvoTemplate::SoundNames;

class ShopAnswersTest : public testing_support::PlayedIsland {
protected:
    GunShopPanel& Shop() const { return *UIManager::instance->gamePanel->gunShopPanel; }
    ShopItem& Card() const {
        return *Shop().itemParent->GetChild(0)->GetSceneObject().GetComponent<ShopItem>();
    }
    void OpenShop() {
        Shop().ActiveSmooth(true, 0.5f);
        RunFrames(40);
    }
    static int Starts(const char* name) {
        for (const OrvoTemplate::Sound& sound : SoundManager::instance->sounds)
            if (sound.name == name) return sound.starts;
        return -1;
    }
    bool Dimmed() const { return Card().GetButton()->colors.normalColor.a < 1; }
};

TEST_F(ShopAnswersTest, BuyIsDimmedWhileNothingCanPayAndAPressStillDoesWhatItDid) {
    // The pistol's first level asks for iron; wood on the back pays none of it.
    ASSERT_TRUE(StartReturning({{"stacker_items", "0,0"}}, {{"money", 0}}));
    OpenShop();
    EXPECT_FALSE(Shop().CanPayNow(0));
    EXPECT_TRUE(Dimmed());
    Tap(*Card().GetButton());
    EXPECT_EQ(Column().size(), 2u) << "a press still does what it does: it pays what it can, here nothing";
    EXPECT_EQ(Starts(Names::PAY), 0);
    EXPECT_TRUE(Card().GetButton()->interactable);
}

TEST_F(ShopAnswersTest, ALevelCompletedFlashesTheCardBurstsCoinsAndPopsTheGunIntoTheHand) {
    ASSERT_TRUE(StartReturning({{"stacker_items", "1,1,1"}}));
    OpenShop();
    EXPECT_TRUE(Shop().CanPayNow(0));
    EXPECT_FALSE(Dimmed()) << "three iron pay the pistol's first level";

    const platform::Color rest = Card().face->color;
    Tap(*Card().GetButton());
    EXPECT_EQ(Starts(Names::LEVEL_UP), 1) << "its sound";
    RunFrames(1);
    EXPECT_GT(Card().face->color.r + Card().face->color.g + Card().face->color.b, rest.r + rest.g + rest.b)
        << "the card flashes toward white";
    int flying = 0;
    for (const auto& coin : Card().burst)
        flying += coin->GetSceneObject().ActiveSelf();
    EXPECT_GE(flying, 3) << "a few coins burst out";

    GunBase* gun = Pc().leftHand->GetCurrentGun();
    ASSERT_NE(gun, nullptr) << "the pistol is in the hand";
    EXPECT_LT(gun->GetTransform().LocalScale().x, 0.9f) << "popping in";
    RunSeconds(1);
    EXPECT_NEAR(gun->GetTransform().LocalScale().x, 1, 1e-3f) << "at its own size";
    EXPECT_NEAR(Card().face->color.r, rest.r, 1e-3f) << "the card back to its colour";
    EXPECT_TRUE(Dimmed()) << "nothing left to pay the next level";
}

} // namespace
