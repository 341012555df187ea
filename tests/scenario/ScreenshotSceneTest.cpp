// The island scene drawn for real, offscreen through SDL's offscreen video driver (Mesa over EGL; no
// display needed), and looked at where a player would look: the sea around the edges, grass under the
// character, sand between them, the coin panel over the top-left corner. Skipped where no GL 3.3
// context can be made (failed under CI=true). Run with ASAN_OPTIONS=detect_leaks=0: GL drivers leak at exit.
#include "tests/support/DrawnIsland.h"

#include "content/InputAndCamera.h"
#include "content/Island.h"
#include "game/flow/LevelManager.h"
#include "game/tutorial/TutorialPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "game/ui/WaveNumberPanel.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using platform::Vector3;

namespace {

using testing_support::Pixel;

bool IsWater(Pixel p) {
    return p.b > 120 && p.b > p.r + 50 && p.b > p.g + 15;
}
bool IsGrass(Pixel p) {
    return p.g > 100 && p.g > p.r + 30 && p.g > p.b + 30;
}
bool IsSand(Pixel p) {
    return p.r > 180 && p.g > 150 && p.b < p.r - 40;
}

class ScreenshotSceneTest : public testing_support::DrawnIsland {
protected:
    std::vector<uint8_t> pixels;

    void Capture(std::vector<uint8_t>& into) {
        int w = 0, h = 0;
        std::string error;
        ASSERT_TRUE(gl.render->Capture(into, w, h, &error)) << error;
        ASSERT_EQ(w, WIDTH);
        ASSERT_EQ(h, HEIGHT);
    }
    static Pixel At(const std::vector<uint8_t>& image, int x, int y) {
        if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) {
            ADD_FAILURE() << "pixel " << x << ", " << y << " is off the screen";
            return {};
        }
        const uint8_t* p = image.data() + (static_cast<size_t>(y) * WIDTH + x) * 4;
        return {p[0], p[1], p[2]};
    }
    Pixel At(int x, int y) const { return At(pixels, x, y); }
    // Where a point of the world shows on screen.
    Pixel AtWorld(Vector3 world) const {
        const Vector3 s = platform::Camera::Main()->WorldToScreenPoint(world);
        return At(static_cast<int>(s.x), static_cast<int>(s.y));
    }
    Vector3 PlayerFeet() const {
        return engine->GetScene().FindObject(content::PLAYER_NAME)->GetTransform().Position();
    }
};

TEST_F(ScreenshotSceneTest, TheSeaSurroundsTheIslandAtEveryCornerOfTheScreen) {
    Capture(pixels);
    const struct {
        const char* corner;
        int x, y;
    } corners[] = {{"bottom left", 3, 3},
                   {"bottom right", WIDTH - 4, 3},
                   {"top left", 3, HEIGHT - 4},
                   {"top right", WIDTH - 4, HEIGHT - 4}};
    for (const auto& c : corners)
        EXPECT_TRUE(IsWater(At(c.x, c.y))) << c.corner << " is " << At(c.x, c.y);
}

TEST_F(ScreenshotSceneTest, TheCharacterStandsOnGrassInTheMiddleWithSandBetweenItAndTheSea) {
    Capture(pixels);
    const Vector3 feet = PlayerFeet();
    const Vector3 centre = platform::Camera::Main()->WorldToScreenPoint(feet);
    EXPECT_NEAR(centre.x, WIDTH / 2.0f, WIDTH * 0.1f) << "the camera keeps the character in the middle";
    EXPECT_NEAR(centre.y, HEIGHT / 2.0f, HEIGHT * 0.1f);
    for (Vector3 beside : {Vector3{1.3f, 0, -0.8f}, Vector3{0, 0, -1.6f}, Vector3{-1.5f, 0, -2.5f}})
        EXPECT_TRUE(IsGrass(AtWorld(feet + beside)))
            << "beside the character at " << beside.x << ", " << beside.z << ": " << AtWorld(feet + beside);
    // Straight down the screen from the character: grass, then the shore, then the sea.
    const Pixel shore = AtWorld({feet.x, 0, -6.4f});
    EXPECT_TRUE(IsSand(shore)) << shore;
    EXPECT_TRUE(IsWater(At(static_cast<int>(centre.x), 10)))
        << "the bottom edge of the screen below the character";
}

TEST_F(ScreenshotSceneTest, TheCoinPanelIsDrawnOverTheSceneInTheTopLeftCorner) {
    Capture(pixels);
    platform::SceneObject* canvas = engine->GetScene().FindObject("Canvas");
    platform::SceneObject* coin = engine->GetScene().FindObject("CoinPanel");
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(coin, nullptr);
    const float scale = canvas->GetComponent<platform::Canvas>()->ScaleFactor();
    const platform::Rect rect = coin->GetComponent<platform::RectTransform>()->WorldRect();
    const int x0 = static_cast<int>(rect.x * scale), x1 = static_cast<int>((rect.x + rect.width) * scale);
    const int y0 = static_cast<int>(rect.y * scale), y1 = static_cast<int>((rect.y + rect.height) * scale);
    ASSERT_GT(x1 - x0, 20);
    ASSERT_GT(y1 - y0, 20);
    EXPECT_LT(x0, WIDTH / 3) << "the coin panel sits at the left";
    EXPECT_GT(y0, HEIGHT * 3 / 4) << "and at the top";

    // The same frame without the HUD: what the panel covers.
    std::vector<uint8_t> bare;
    canvas->SetActive(false);
    Capture(bare);
    canvas->SetActive(true);
    int covered = 0, bright = 0, total = 0;
    for (int y = y0 + 2; y < y1 - 2; ++y)
        for (int x = x0 + 2; x < x1 - 2; ++x) {
            const Pixel with = At(x, y), without = At(bare, x, y);
            ++total;
            if (std::abs(with.r - without.r) + std::abs(with.g - without.g) + std::abs(with.b - without.b) >
                40)
                ++covered;
            if (with.r > 200 && with.g > 200 && with.b > 200) ++bright;
        }
    EXPECT_GT(covered, total * 3 / 4) << "the panel must hide most of the scene behind it";
    EXPECT_GT(bright, 20) << "the money figure is drawn in light glyphs";
    // The play area itself is not covered by the HUD.
    const Vector3 feet = PlayerFeet() + Vector3{1.3f, 0, -0.8f};
    const Vector3 s = platform::Camera::Main()->WorldToScreenPoint(feet);
    const Pixel with = At(static_cast<int>(s.x), static_cast<int>(s.y));
    const Pixel without = At(bare, static_cast<int>(s.x), static_cast<int>(s.y));
    EXPECT_EQ(with.r, without.r);
    EXPECT_EQ(with.g, without.g);
    EXPECT_EQ(with.b, without.b);
}

// Shared shapes and materials keep the whole island to a few instanced calls.
TEST_F(ScreenshotSceneTest, TheIslandDrawsInAFewInstancedCalls) {
    // The island and its HUD, without the first run's hint overlay on top.
    OrvoTemplate::UIManager::instance->tutorialPanel->GetSceneObject().SetActive(false);
    RunFrames(1);
    const platform::RenderStats& stats = gl.render->Stats();
    EXPECT_GT(stats.instances, 60) << "the island is more than a handful of objects";
    // 40 before the pad's labels drawn over the world and the portals' glowing rims (a call each) and
    // the wave number's box on the HUD and its strip on the pad.
    EXPECT_LE(stats.drawCalls, 46);
}

// A save fourteen waves in shows "WAVE 14" in its own box on the HUD and over the pad's sign.
TEST_F(ScreenshotSceneTest, TheWaveNumberShowsOnTheHudAndOverThePad) {
    platform::Prefs::SetInt("tutorial", 1);
    platform::Prefs::SetInt(LevelContainer::CURRENT_LEVEL, 3);
    platform::Prefs::SetInt(LevelContainer::WAVES_CLEARED, 13);
    RestartIsland();
    RunFrames(30);
    const GamePanel& hud = *OrvoTemplate::UIManager::instance->gamePanel;
    ASSERT_TRUE(hud.waveNumberPanel);
    EXPECT_EQ(hud.waveNumberPanel->waveText->text, "WAVE 14");
    const LevelStarter& pad = *OrvoTemplate::LevelManager::instance->level->levelStarter;
    EXPECT_EQ(pad.waveNumberText->text, "WAVE 14");
    Capture(pixels);
    std::vector<uint8_t> shot;
    ASSERT_NO_FATAL_FAILURE(Shoot(shot, "hud-wave.png"));
    // Light glyphs on the box's dark face.
    const platform::Canvas* canvas = OrvoTemplate::UIManager::instance->GetComponent<platform::Canvas>();
    const float scale = canvas->ScaleFactor();
    const platform::Rect box =
        hud.waveNumberPanel->GetSceneObject().GetComponent<platform::RectTransform>()->WorldRect();
    int bright = 0, dark = 0;
    for (int y = static_cast<int>(box.y * scale); y < static_cast<int>((box.y + box.height) * scale); ++y)
        for (int x = static_cast<int>(box.x * scale); x < static_cast<int>((box.x + box.width) * scale);
             ++x) {
            const Pixel p = At(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++bright;
            if (p.r + p.g + p.b < 300) ++dark;
        }
    EXPECT_GT(bright, 40) << "the number is drawn";
    EXPECT_GT(dark, bright) << "on the box's dark face";
}

} // namespace
