// Numbers in the island's HUD stay on one line inside their boxes however long they get: read off the
// glyph quads the renderer lays out for the real HUD, played headless.
#include "tests/support/GameFixture.h"

#include "content/Hud.h"
#include "game/economy/CompoundBase.h"
#include "game/flow/GameManager.h"
#include "game/shop/CompoundHolder.h"
#include "game/ui/EndPanel.h"
#include "game/ui/EnemyCountPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/StackerPanel.h"
#include "game/ui/UIManager.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <memory>
#include <string>

using OrvoTemplate::UIManager;
using platform::Rect;
using platform::Text;

namespace {

// Sets extreme values in the real HUD and measures the text as it would be drawn. Each check
// changes a label, runs a frame, and collects the font quads of that frame from the renderer,
// turned back into canvas units. The number of glyphs found shows that none went missing, and the
// area they cover shows whether they stayed inside the box and on one line. The scene has to be
// running before the renderer is installed, and frames must pass for animated values to arrive.
class TextFitScenario : public testing_support::GameFixture {
protected:
    std::unique_ptr<platform::RenderSystem> render;

    void SetUp() override {
        GameFixture::SetUp();
        // Stored before the island starts, since the start is what reads whether the tutorial is
        // done.
        store->SetInt("tutorial", 1); // the HUD's own texts, without the first run's hints among them
        ASSERT_TRUE(StartIsland());
        ASSERT_TRUE(UIManager::instance);
        render = platform::RenderSystem::Install(*engine, nullptr);
    }
    // The renderer was installed on the engine, so it goes first, while the engine it belongs to
    // still exists.
    void TearDown() override {
        render.reset();
        GameFixture::TearDown();
    }
    GamePanel& Game() { return *UIManager::instance->gamePanel; }

    // Begins inside out, so the first glyph replaces all four limits. With no glyphs the height
    // stays hugely negative and would pass any upper limit, which is why such checks go together
    // with a glyph count.
    struct Extent {
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        int glyphs = 0;
    };
    // The glyphs drawn this frame whose middles lie in the area (canvas units), and what they cover.
    Extent GlyphsIn(Rect area) {
        // Text set just before the call reaches the quads only when a frame is drawn, so one is
        // run here.
        RunFrames(1);
        const float scale =
            content::HudCanvas()->GetSceneObject().GetComponent<platform::Canvas>()->ScaleFactor();
        const platform::RenderFrame& frame = render->LastFrame();
        Extent e;
        for (const platform::QuadBatch& batch : frame.uiBatches) {
            if (batch.source != platform::QuadBatch::Source::Font) continue;
            // A glyph is two triangles, six vertices in a row. The bound leaves out an incomplete
            // group at the end of a batch.
            for (uint32_t q = batch.firstVertex; q + 6 <= batch.firstVertex + batch.vertexCount; q += 6) {
                Extent glyph;
                for (uint32_t v = q; v < q + 6; ++v) {
                    const platform::Vector3 p = frame.uiVertices[v].position / scale;
                    glyph.left = std::min(glyph.left, p.x);
                    glyph.right = std::max(glyph.right, p.x);
                    glyph.bottom = std::min(glyph.bottom, p.y);
                    glyph.top = std::max(glyph.top, p.y);
                }
                // A glyph is judged by its middle: one that hangs over the edge still counts and
                // its overhang shows in the extent, while text centred elsewhere is ignored.
                if (!area.Contains({(glyph.left + glyph.right) / 2, (glyph.bottom + glyph.top) / 2}))
                    continue;
                e.left = std::min(e.left, glyph.left);
                e.right = std::max(e.right, glyph.right);
                e.bottom = std::min(e.bottom, glyph.bottom);
                e.top = std::max(e.top, glyph.top);
                ++e.glyphs;
            }
        }
        return e;
    }
    // Every glyph of the label in one line inside its rect (a pixel of bitmap padding allowed).
    void ExpectOneLineInside(const Text& label, int characters) {
        // The search area is wider than the box on purpose. A box from 300 to 340 in height is
        // searched from 220 to 420, so a glyph that slipped out is found and fails the limits
        // below.
        const Rect box = label.WorldRect();
        // Tall enough to catch a line wrapped below or above the box.
        const Rect around{box.x - box.width, box.y - 2 * box.height, 3 * box.width, 5 * box.height};
        const Extent drawn = GlyphsIn(around);
        EXPECT_EQ(drawn.glyphs, characters);
        EXPECT_LT(drawn.top - drawn.bottom, static_cast<float>(label.ResolvedFontSize())) << "one line";
        EXPECT_GE(drawn.left, box.x - 1);
        EXPECT_LE(drawn.right, box.x + box.width + 1);
        EXPECT_GE(drawn.bottom, box.y - 1);
        EXPECT_LE(drawn.top, box.y + box.height + 1);
    }
};

TEST_F(TextFitScenario, TheCoinPanelShowsAnyBalanceUpToSevenDigitsOnOneLine) {
    Text& label = *Game().moneyText();
    for (const int balance : {7, 12345, 250000, 9999999}) {
        SCOPED_TRACE(balance);
        // Only the difference is added, so the balance lands on the wanted number from any start:
        // going from 7 to 12345 adds 12338.
        Game().AddMoney(balance - OrvoTemplate::GameManager::instance->money);
        RunFrames(60); // the count-up ends
        ASSERT_EQ(label.text, std::to_string(balance));
        ExpectOneLineInside(label, static_cast<int>(label.text.size()));
    }
    // After 9999999 the drawn size must be below the set size, which proves the label shrank to
    // fit and was not just wide enough already.
    EXPECT_LT(label.ResolvedFontSize(), label.fontSize);
    // A negative amount here, 7 minus 9999999, takes the balance back down.
    Game().AddMoney(7 - OrvoTemplate::GameManager::instance->money);
    RunFrames(60);
    EXPECT_EQ(label.ResolvedFontSize(), label.fontSize) << "a short balance is drawn at full size again";

    // Left to wrap, the same box breaks a long balance over two lines.
    Game().AddMoney(9999999 - 7);
    RunFrames(60);
    label.resizeTextForBestFit = false;
    const Extent wrapped = GlyphsIn({0, 0, 1080, 1920});
    EXPECT_GT(wrapped.top - wrapped.bottom, static_cast<float>(label.fontSize));
}

TEST_F(TextFitScenario, TheCarriedCounterShowsThreeDigitsOnOneLineInItsHolder) {
    StackerPanel& counter = *Game().stackerPanel;
    counter.Add(CompoundBase::CompoundType::wood);
    RunFrames(40);
    platform::Transform* holder = content::HudCanvas()->Find("GamePanel/StackerPanel/wood");
    ASSERT_TRUE(holder);
    CompoundHolder& wood = *holder->GetSceneObject().GetComponent<CompoundHolder>();
    // The pill behind the counter holds the icon and every count the column can reach (and more).
    const Rect pill = platform::RectTransform::Ensure(holder->GetSceneObject()).WorldRect();
    for (const int count : {1, 10, 99, 999}) {
        SCOPED_TRACE(count);
        // The counter is written directly, which reaches 999 without anyone carrying that many
        // pieces.
        wood.SetText(count);
        ASSERT_EQ(wood.counter->RenderedText(), std::to_string(count));
        ExpectOneLineInside(*wood.counter, static_cast<int>(std::to_string(count).size()));
        const Extent drawn = GlyphsIn(pill);
        EXPECT_EQ(drawn.glyphs, static_cast<int>(std::to_string(count).size())) << "inside the pill";
        // Four canvas units must stay free on the right, where the curve would otherwise cut into
        // the last digit.
        EXPECT_LE(drawn.right, pill.x + pill.width - 4) << "with a margin to its rounded end";
    }
}

TEST_F(TextFitScenario, TheEnemyCounterAndTheEndPanelHoldTheirLargestValues) {
    EnemyCountPanel& enemies = *Game().enemyCountPanel;
    enemies.Active(true);
    enemies.UpdateText(999, 999);
    const Rect box = platform::RectTransform::Ensure(enemies.GetSceneObject()).WorldRect();
    const Extent counted = GlyphsIn(box);
    // Three digits, the slash and three digits make seven glyphs.
    EXPECT_EQ(counted.glyphs, 7) << "999/999 on one line";
    EXPECT_GE(counted.left, box.x);
    EXPECT_LE(counted.right, box.x + box.width);

    OrvoTemplate::EndPanel& end = *UIManager::instance->endPanel;
    end.Active(true);
    end.Fail();
    RunFrames(40);
    platform::Text& stats = *end.fail.stats;
    stats.text = "WAVE 9999\nKILLS 99999\n<color=#FFD54A>BEST WAVE 9999</color>";
    const Rect card =
        platform::RectTransform::Ensure(stats.GetTransform().Parent()->GetSceneObject()).WorldRect();
    const Extent drawn = GlyphsIn(card);
    // Spaces, line breaks and the colour tag draw nothing: the lines have 8, 10 and 12 visible
    // characters, 30 together.
    EXPECT_EQ(drawn.glyphs, 30) << "every glyph of the three lines inside the card";
    EXPECT_GE(drawn.left, card.x);
    EXPECT_LE(drawn.right, card.x + card.width);
}

} // namespace
