// A button shows its state on its target graphic: the screen list carries the graphic's colour times
// the state colour, and the graphic's own colour is left as the game set i
#include "UiTestScene.h"

#include "platform/core/Objects.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

#include "tests/support/MathExpect.h"

#include <functional>
#include <string>

using namespace platform;
using testing_support::Near;

namespace {

// No colour channel is 0 or 1, so a tint on any of them shows up in the product.
const Color FACE{0.2f, 0.8f, 0.4f, 1};

// Gives each test a panel without an image, holding one button whose own image is its target
// graphic. Tests change the state, then call Drawn() to read the resulting colour from a newly
// built draw list.
class ButtonTint : public uitest::UiScene {
protected:
    SceneObject* panel = nullptr;
    Button* button = nullptr;
    Image* face = nullptr;
    // Reused by each build; the count of one image in Drawn() holds only if a build replaces the
    // old contents.
    ScreenDrawList list;

    void SetUp() override {
        UiScene::SetUp();
        panel = Box("panel", nullptr, {0, 0, 1080, 1920}, false);
        SceneObject* object = Box("buy", &panel->GetTransform(), {100, 100, 300, 120});
        face = object->GetComponent<Image>();
        face->color = FACE;
        button = object->AddComponent<Button>();
        button->targetGraphic = face;
        Frame();
    }
    // The colour the button's face is drawn with now (the only image on screen).
    Color Drawn() {
        Ui().BuildScreenDrawList(list);
        // EXPECT is needed here because ASSERT macros return without a value and cannot be used in
        // a function returning Color. The empty check below then keeps a failed count from
        // indexing an empty list.
        EXPECT_EQ(list.images.size(), 1u);
        return list.images.empty() ? Color() : list.images[0].color;
    }
};

TEST_F(ButtonTint, TheFaceIsDrawnWithTheColourOfTheButtonsState) {
    const ColorBlock& c = button->colors;
    struct Case {
        const char* state;
        // Runs when the loop reaches the case, not when the table is built, so each state starts
        // from the reset button.
        std::function<void()> set;
        Color tint;
    };
    const Case cases[] = {
        {"interactable", [] {}, c.normalColor},
        {"own flag off", [this] { button->interactable = false; }, c.disabledColor},
        {"group above not interactable", [this] { panel->AddComponent<CanvasGroup>()->interactable = false; },
         c.disabledColor},
        {"held down",
         [this] {
             // The point lies inside the button, which spans 100 to 400 across and 100 to 220
             // down. The press stays held until the Up at the end of the loop body.
             Down({200, 150});
             Frame();
         },
         c.pressedColor},
        {"held down, then let go",
         [this] {
             Tap({200, 150});
         },
         c.normalColor},
        {"button switched off", [this] { button->SetEnabled(false); }, Color::White()},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        k.set();
        const Color drawn = Drawn();
        // Colours multiply channel by channel; for the switched-off button the tint is white,
        // which leaves FACE as it was.
        EXPECT_TRUE(Near(drawn, FACE * k.tint, 1e-4f)) << drawn;
        EXPECT_TRUE(Near(face->color, FACE, 0)) << "the graphic's own colour is untouched";
        EXPECT_TRUE(Near(button->StateColor(), k.tint, 0));
        // Back to a plain, interactable button.
        button->interactable = true;
        button->SetEnabled(true);
        // The group must be gone at once, or it would still block the button in the next case.
        if (auto* group = panel->GetComponent<CanvasGroup>()) DestroyImmediate(group);
        Up({200, 150});
        Frame();
    }
}

TEST_F(ButtonTint, TheDisabledLookComesAndGoesWithTheStateAndKeepsFades) {
    auto* group = panel->AddComponent<CanvasGroup>();
    group->alpha = 0.5f;
    EXPECT_NEAR(Drawn().a, 0.5f, 1e-5f);

    button->interactable = false;
    const Color disabled = Drawn();
    // The face's own alpha is 1, so only the state's alpha and the group's 0.5 remain in the
    // product.
    EXPECT_NEAR(disabled.a, button->colors.disabledColor.a * 0.5f, 1e-5f) << "state and fade multiply";
    EXPECT_LT(disabled.g, FACE.g) << "greyed";
    EXPECT_TRUE(Near(Drawn(), disabled, 0)) << "the same every frame, never compounding";

    button->interactable = true;
    EXPECT_TRUE(Near(Drawn(), FACE.WithAlpha(0.5f), 1e-5f)) << "interactable again, it looks as authored";

    // A custom set, and a text face instead of an image.
    button->colors.disabledColor = Color(1, 0, 0, 1);
    button->interactable = false;
    // With the image off, the text run is the only thing to inspect, so the list is built directly
    // instead of through Drawn(), which expects one image.
    face->SetEnabled(false);
    auto* label = Box("label", &button->GetTransform(), {0, 0, 300, 120}, false)->AddComponent<Text>();
    label->text = "Buy";
    label->color = Color(1, 1, 1, 1);
    button->targetGraphic = label;
    Ui().BuildScreenDrawList(list);
    ASSERT_EQ(list.runs.size(), 1u);
    // White at alpha 0.5 comes from the label's 1 times the group's 0.5; the opaque red state
    // colour then removes green and blue.
    EXPECT_TRUE(Near(list.runs[0].color, Color(1, 0, 0, 0.5f), 1e-5f));
    EXPECT_TRUE(Near(label->color, Color(1, 1, 1, 1), 0));
}

TEST_F(ButtonTint, ADestroyedTargetOrNoTargetTintsNothing) {
    // Kept off throughout, so a tint that still reached the face would change its colour.
    button->interactable = false;
    button->targetGraphic = {};
    EXPECT_TRUE(Near(Drawn(), FACE, 0));
    button->targetGraphic = face;
    SceneObject* other = Box("other", nullptr, {500, 500, 100, 100});
    button->targetGraphic = other->GetComponent<Image>();
    // Destroyed immediately, before drawing, so the target is already gone and the face is again
    // the single image Drawn() expects.
    DestroyImmediate(other);
    EXPECT_TRUE(Near(Drawn(), FACE, 0));
}

} // namespace
