// Hits and pick-ups on the real island, as a player sees them: a hit on the player flashes the screen's
// edges red and shakes the camera a little, a hit on an enemy flashes its body white for a tenth of a
// second, and what is picked up pops a "+1" at its counter.
#include "tests/support/PlayedIsland.h"

#include "game/input/CameraManager.h"
#include "game/player/PlayerController.h"
#include "game/services/HitFlash.h"
#include "game/ui/FeedbackPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/StackerPanel.h"
#include "game/ui/UIManager.h"
#include "game/waves/Enemy.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <vector>

namespace {

using OrvoTemplate::UIManager;
using platform::Vector3;

class HitFeedbackTest : public testing_support::PlayedIsland {
protected:
    static platform::Color GlowOf(const platform::SceneObject& enemy) {
        std::vector<platform::MeshRenderer*> parts;
        enemy.GetComponentsInChildren<platform::MeshRenderer>(parts);
        return parts.empty() ? platform::Color{} : parts.front()->PropertyBlock().GetColor("_EmissionColor");
    }
    // The pops showing now, with their text.
    std::vector<platform::Text*> Pops() const {
        std::vector<platform::Text*> shown;
        for (const auto& pop : FeedbackPanel::instance->pops)
            if (pop && pop->GetSceneObject().ActiveSelf() && pop->color.a > 0.5f) shown.push_back(pop.Get());
        return shown;
    }
};

TEST_F(HitFeedbackTest, AHitOnThePlayerFlashesTheEdgesRedAndShakesTheCameraBriefly) {
    ASSERT_TRUE(StartReturning());
    RunSeconds(2); // the camera has settled behind the standing character
    const platform::Transform& camera = OrvoTemplate::CameraManager::instance->GetTransform();
    const Vector3 settled = camera.Position();
    const platform::Image& flash = *FeedbackPanel::instance->hurtFlash;
    EXPECT_FLOAT_EQ(flash.color.a, 0);

    Pc().Damage(5);
    RunFrames(2);
    EXPECT_GT(flash.color.a, 0.5f) << "red at the edges";
    EXPECT_GT(flash.color.r, flash.color.g * 3);
    const float swing = (camera.Position() - settled).Magnitude();
    EXPECT_GT(swing, 0.02f) << "the camera shakes";
    EXPECT_LT(swing, 0.3f) << "a little";
    RunSeconds(0.6f);
    EXPECT_FLOAT_EQ(flash.color.a, 0) << "gone within half a second";
    EXPECT_LT((camera.Position() - settled).Magnitude(), 1e-3f) << "and the camera back where it follows";
    EXPECT_FLOAT_EQ(Pc().health, PlayerController::MAX_HEALTH - 5) << "the hit itself is as it was";
}

TEST_F(HitFeedbackTest, AHitOnAnEnemyFlashesItsBodyWhiteForATenthOfASecond) {
    ASSERT_TRUE(StartReturning());
    ASSERT_TRUE(StartWaveFromThePad());
    RunSeconds(1);
    const std::vector<Enemy*> enemies = FindAll<Enemy>();
    ASSERT_FALSE(enemies.empty());
    Enemy& enemy = *enemies.front();
    EXPECT_FLOAT_EQ(GlowOf(enemy.GetSceneObject()).r, 0);
    const float health = enemy.health;
    enemy.DealDamage(1); // what a bullet does
    EXPECT_FLOAT_EQ(enemy.health, health - 1);
    EXPECT_FLOAT_EQ(GlowOf(enemy.GetSceneObject()).r, 1) << "white at once";
    RunSeconds(0.05f);
    EXPECT_TRUE(enemy.GetComponent<HitFlash>()->IsFlashing());
    RunSeconds(0.1f);
    EXPECT_FLOAT_EQ(GlowOf(enemy.GetSceneObject()).r, 0) << "and back after about 0.1 s";
}

TEST_F(HitFeedbackTest, PickUpsPopAPlusOneAtTheirCounter) {
    ASSERT_TRUE(StartReturning());
    GamePanel& game = *UIManager::instance->gamePanel;
    game.AddMoney(1); // a coin picked up
    RunFrames(3);
    std::vector<platform::Text*> pops = Pops();
    ASSERT_EQ(pops.size(), 1u);
    EXPECT_EQ(pops[0]->text, "<b>+1</b>");
    const platform::Rect coin = game.coinPanelRect->WorldRect();
    const platform::Rect pop = platform::RectTransform::Ensure(pops[0]->GetSceneObject()).WorldRect();
    EXPECT_NEAR(pop.y + pop.height / 2, coin.y + coin.height / 2, coin.height) << "beside the coin panel";
    EXPECT_GT(pop.x, coin.x + coin.width * 0.5f);

    game.stackerPanel->Add(CompoundBase::CompoundType::wood); // a piece on its way to the back
    RunFrames(3);
    EXPECT_EQ(Pops().size(), 2u);
    RunSeconds(1);
    EXPECT_TRUE(Pops().empty()) << "they fade away";
}

} // namespace
