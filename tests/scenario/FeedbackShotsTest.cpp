// The moments where the game answers a player, drawn for real offscreen at a small and a large phone
// screen: a finger on the joystick, a hit taken with a full column on the back, the pad, a wave rising
// out of its portals, the shop with money to spend, the end of a run. With ISLEHOLD_SHOTS naming a
// folder the frames are written there as <moment>_<width>.png to be looked at. Skipped where no GL 3.3
// context can be made (failed under CI=true). Run with ASAN_OPTIONS=detect_leaks=0.
#include "tests/support/NeedsGL.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/PlayedIsland.h"

#include "game/player/PlayerController.h"
#include "game/shop/GunShopPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/UISystem.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using OrvoTemplate::UIManager;
using platform::Vector2;

struct ScreenSize {
    int width, height;
};

class FeedbackShotsTest : public testing_support::PlayedIsland,
                          public ::testing::WithParamInterface<ScreenSize> {
protected:
    testing_support::OffscreenGL gl;
    std::vector<uint8_t> pixels;

    void SetUp() override {
        PlayedIsland::SetUp();
        std::string error;
        if (!gl.Open(*engine, GetParam().width, GetParam().height, error)) END_TEST_WITHOUT_GL(error);
    }
    void TearDown() override {
        gl.Close();
        PlayedIsland::TearDown();
    }
    // The frame drawn last; also written to the shots folder where one is named.
    void Shoot(const std::string& moment) {
        int w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(gl.render->Capture(pixels, w, h, &error)) << error;
        ASSERT_EQ(w, GetParam().width);
        if (const char* folder = std::getenv("ISLEHOLD_SHOTS")) {
            const std::string file =
                std::string(folder) + "/" + moment + "_" + std::to_string(GetParam().width) + ".png";
            EXPECT_TRUE(gl.render->Screenshot(file, &error)) << error;
        }
    }
    // A returning player with a full column of both kinds and a two-digit balance.
    bool StartLoaded() { return StartReturning({{"stacker_items", "0,0,0,0,0,1,1,1,1,1"}}, {{"money", 99}}); }
};

TEST_P(FeedbackShotsTest, AFirstRunWithTheFingerOnTheJoystick) {
    ASSERT_TRUE(StartIsland());
    RunFrames(30);
    const Vector2 press = FingerDown();
    Ui().QueuePointerMove(0, press + Vector2{JOYSTICK_RANGE * 0.6f, JOYSTICK_RANGE * 0.4f});
    RunFrames(20);
    Shoot("joystick");
}

TEST_P(FeedbackShotsTest, AHitTakenWithAFullColumn) {
    ASSERT_TRUE(StartLoaded());
    RunSeconds(1.5f);
    Shoot("hit_before");
    const std::vector<uint8_t> calm = pixels;
    Pc().Damage(5);
    RunFrames(3);
    Shoot("hit");
    // The left and right edges halfway up turn red; the middle of the screen does not.
    const int w = GetParam().width, h = GetParam().height;
    const auto red = [&](const std::vector<uint8_t>& image, int x, int y) {
        const uint8_t* p = image.data() + (static_cast<size_t>(y) * w + x) * 4;
        return static_cast<int>(p[0]) - (static_cast<int>(p[1]) + static_cast<int>(p[2])) / 2;
    };
    for (int x : {2, w - 3})
        EXPECT_GT(red(pixels, x, h / 2), red(calm, x, h / 2) + 60) << "the edge at x " << x;
    EXPECT_LT(std::abs(red(pixels, w / 2, h / 3) - red(calm, w / 2, h / 3)), 30) << "the middle stays clear";
}

TEST_P(FeedbackShotsTest, StandingOnThePadAndTheWaveThatRises) {
    ASSERT_TRUE(StartLoaded());
    ASSERT_TRUE(WalkInto(Pad().GetSceneObject()));
    LiftFinger();
    RunSeconds(0.5f);
    Shoot("pad");
    ASSERT_TRUE(RunUntil([&] { return Level().isWaveActive(); }, LevelStarter::TIME_LENGTH + 0.5f));
    RunSeconds(0.6f);
    Shoot("wave");
    RunSeconds(3);
    Shoot("fight");
}

TEST_P(FeedbackShotsTest, TheShopWithMoneyToSpend) {
    ASSERT_TRUE(StartLoaded());
    GunShopPanel& shop = *UIManager::instance->gamePanel->gunShopPanel;
    shop.ActiveSmooth(true, 0.5f);
    RunFrames(40);
    Shoot("shop");
}

TEST_P(FeedbackShotsTest, TheShopWithNothingToPayAndALevelCompleted) {
    ASSERT_TRUE(StartReturning({{"stacker_items", "0,0"}}));
    GunShopPanel& shop = *UIManager::instance->gamePanel->gunShopPanel;
    shop.ActiveSmooth(true, 0.5f);
    RunFrames(40);
    Shoot("shop_dimmed");
    shop.ActiveSmooth(false, 0.1f);
    RunFrames(10);
    RestartIsland();
    platform::Prefs::SetString("stacker_items", "1,1,1");
    RestartIsland();
    GunShopPanel& again = *UIManager::instance->gamePanel->gunShopPanel;
    again.ActiveSmooth(true, 0.5f);
    RunFrames(40);
    again.BuyItem(0); // what BUY does: three iron complete the pistol's first level
    RunFrames(8);
    Shoot("shop_levelup");
}

TEST_P(FeedbackShotsTest, EveryHudBoxAtItsLargestValue) {
    ASSERT_TRUE(StartReturning({{"stacker_items", "0,0,0,0,0,0,0,0,0,0"}}, {{"money", 9999999}}));
    RunSeconds(1);
    Shoot("hud_max");
}

TEST_P(FeedbackShotsTest, TheEndOfARun) {
    ASSERT_TRUE(StartLoaded());
    Pc().Damage(PlayerController::MAX_HEALTH);
    RunSeconds(1.5f);
    Shoot("end");
}

INSTANTIATE_TEST_SUITE_P(Screens, FeedbackShotsTest,
                         ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
