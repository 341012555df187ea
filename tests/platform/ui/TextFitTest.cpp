// Texts that shrink to stay on one line inside their rect, measured with the renderer's own metrics and
// checked against the glyph quads the renderer lays out.
#include "UiTestScene.h"

#include "platform/core/Objects.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <memory>
#include <string>

using namespace platform;

namespace {

class TextFit : public uitest::UiScene {
protected:
    // Builds a centred label whose rect is box. With bestFit on, the size may go from fontSize
    // down to minSize; fontSize is the upper bound unless a test sets a lower cap.
    Text* Label(const std::string& text, Rect box, int fontSize, bool bestFit = true, int minSize = 10) {
        auto* label = Box("label", nullptr, box, false)->AddComponent<Text>();
        label->text = text;
        label->fontSize = fontSize;
        label->alignment = TextAnchor::MiddleCenter;
        label->resizeTextForBestFit = bestFit;
        label->resizeTextMinSize = minSize;
        return label;
    }
    // The extent of one text at `size`, scaled from its measure at the authored size.
    static void ExtentAt(const Text& label, int size, float& width, float& height) {
        // GoogleTest allows ASSERT_TRUE only in functions returning void, hence the reference
        // parameters. A failure leaves just this function, and the caller carries on with whatever
        // width and height hold.
        ASSERT_TRUE(label.MeasureAtFontSize(width, height));
        // Relies on the extent growing linearly with the size: measured at 60, size 45 takes 0.75
        // of it. Sized runs scale along, so a size=80 run in a 40 text counts as 40 when the text
        // is at 20.
        const float k = static_cast<float>(size) / static_cast<float>(label.fontSize);
        width *= k;
        height *= k;
    }
};

TEST_F(TextFit, TheResolvedSizeIsTheLargestThatFitsTheBoxWithinItsBounds) {
    struct Case {
        const char* text;
        Rect box;
        int fontSize, minSize;
        const char* expect; // "authored", "shrunk" or "minimum"
    };
    const Case cases[] = {
        {"9", {0, 0, 100, 70}, 60, 10, "authored"},
        {"999", {0, 0, 100, 70}, 60, 10, "shrunk"},
        {"9999999", {0, 0, 260, 80}, 64, 10, "shrunk"},
        {"12345", {0, 0, 260, 80}, 64, 10, "authored"},
        {"Stack reached max!", {0, 0, 300, 200}, 60, 10, "shrunk"},
        {"a b c d e f g h", {0, 0, 120, 40}, 40, 20, "minimum"},           // would need less than 20
        {"<b>99</b><size=80>9</size>", {0, 0, 100, 70}, 40, 10, "shrunk"}, // bold and sized runs count
        {"tall", {0, 0, 1000, 30}, 60, 10, "shrunk"},                      // the height decides
        {"two\nlines", {0, 0, 400, 100}, 60, 10, "shrunk"},                // both lines fit the height
        {"", {0, 0, 10, 10}, 60, 10, "authored"},                          // nothing to fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Text* label = Label(c.text, c.box, c.fontSize, true, c.minSize);
        const int size = label->ResolvedFontSize();
        const std::string expect = c.expect;
        float width = 0, height = 0;
        ExtentAt(*label, size, width, height);
        if (expect == "authored") {
            EXPECT_EQ(size, c.fontSize);
        } else if (expect == "minimum") {
            EXPECT_EQ(size, c.minSize);
            EXPECT_GT(width, c.box.width) << "it overflows rather than going below the minimum";
        } else {
            EXPECT_LT(size, c.fontSize);
            // Strictly above the minimum, so it is the box that decided the size and not the lower
            // bound.
            EXPECT_GT(size, c.minSize);
            EXPECT_LE(width, c.box.width + 1e-3f);
            EXPECT_LE(height, c.box.height + 1e-3f);
            float wider = 0, taller = 0;
            // Shows that the size is the largest possible: one overflowing dimension rules out the
            // next step. As size is below fontSize here, size + 1 is still within the bounds.
            ExtentAt(*label, size + 1, wider, taller);
            EXPECT_TRUE(wider > c.box.width || taller > c.box.height) << "one size up no longer fits";
        }
        DestroyImmediate(&label->GetSceneObject());
    }
}

TEST_F(TextFit, WithoutBestFitOrAtTheCapTheSizeIsAsAuthoredOrCapped) {
    Text* plain = Label("9999999", {0, 0, 100, 70}, 60, false);
    EXPECT_EQ(plain->ResolvedFontSize(), 60) << "an ordinary text keeps its size and wraps";
    Text* capped = Label("9", {0, 0, 1000, 1000}, 60);
    // The box has room to spare, so only the cap, which lies below the authored 60, can bring the
    // size down.
    capped->resizeTextMaxSize = 44;
    EXPECT_EQ(capped->ResolvedFontSize(), 44);
}

TEST_F(TextFit, ItFollowsItsTextAndItsRect) {
    Text* label = Label("9", {0, 0, 100, 70}, 60);
    EXPECT_EQ(label->ResolvedFontSize(), 60);
    // No frame runs between these changes, so ResolvedFontSize has to answer from the current text
    // and rect on each call.
    label->text = "99999";
    const int five = label->ResolvedFontSize();
    EXPECT_LT(five, 60);
    label->text = "9999999";
    EXPECT_LT(label->ResolvedFontSize(), five);
    // Seven digits now share 400 units, about 57 each, where five had shared 100, or 20 each.
    label->GetRectTransform()->SetSizeDelta({400, 70});
    EXPECT_GT(label->ResolvedFontSize(), five) << "a wider rect gives room again";
    label->text = "9";
    EXPECT_EQ(label->ResolvedFontSize(), 60);
}

// What the renderer lays out: the glyph quads of the one text on screen.
class TextFitDrawn : public TextFit {
protected:
    std::unique_ptr<RenderSystem> render;
    void SetUp() override {
        TextFit::SetUp();
        render = RenderSystem::Install(engine, nullptr);
    }
    struct Extent {
        // Starts inside out so that the first vertex sets all four sides. Without vertices it
        // stays that way, and its negative height would pass an upper limit; glyphs tells such a
        // frame apart.
        float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
        size_t glyphs = 0;
    };
    // In canvas units.
    Extent Drawn() {
        Frame();
        Extent e;
        const float scale = canvas->ScaleFactor();
        for (const QuadVertex& v : render->LastFrame().uiVertices) {
            e.left = std::min(e.left, v.position.x / scale);
            e.right = std::max(e.right, v.position.x / scale);
            e.bottom = std::min(e.bottom, v.position.y / scale);
            e.top = std::max(e.top, v.position.y / scale);
        }
        // Six vertices make one quad, as two triangles that share none. The result is the glyph
        // count only while the label is the only thing drawn on the UI.
        e.glyphs = render->LastFrame().uiVertices.size() / 6;
        return e;
    }
};

TEST_F(TextFitDrawn, ALongNumberStaysOnOneLineInsideItsBoxWhereAPlainTextWraps) {
    const Rect box{100, 300, 260, 80};
    Text* label = Label("9999999", box, 64, false);
    const Extent wrapped = Drawn();
    EXPECT_GT(wrapped.top - wrapped.bottom, 64 * 1.2f) << "the plain text runs onto a second line";

    label->resizeTextForBestFit = true;
    const Extent fitted = Drawn();
    EXPECT_EQ(fitted.glyphs, 7u);
    EXPECT_LT(fitted.top - fitted.bottom, label->ResolvedFontSize() * 1.0f) << "one line of digits";
    EXPECT_GE(fitted.left, box.x - 1);
    EXPECT_LE(fitted.right, box.x + box.width + 1);
    EXPECT_GE(fitted.bottom, box.y - 1);
    EXPECT_LE(fitted.top, box.y + box.height + 1);
    // The limit is 0.85 x 260 = 221 units. It keeps a needlessly small size from passing, since a
    // tiny line would lie inside the box too.
    EXPECT_GT(fitted.right - fitted.left, box.width * 0.85f) << "as large as the width allows";

    // Below the minimum it stays on one line and spills over the sides, centred.
    label->resizeTextMinSize = 60;
    // With the minimum at 60, only sizes 60 to 64 remain, and seven digits are too wide for 260
    // units at each of them.
    const Extent spilled = Drawn();
    EXPECT_LT(spilled.top - spilled.bottom, 60 * 1.0f);
    EXPECT_LT(spilled.left, box.x);
    EXPECT_GT(spilled.right, box.x + box.width);
}

} // namespace
