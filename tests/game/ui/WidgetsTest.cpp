// The small template widgets: a pulsing text and an invisible touch area.
#include "tests/support/GameFixture.h"

#include "game/ui/BlinkText.h"
#include "game/ui/NonDrawingGraphic.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace {

using OrvoTemplate::BlinkText;
using platform::SceneObject;

// Every test gets a fresh canvas; widgets are created as its children because the UI lays out and
// hits what lies under a canvas.
class WidgetsTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<platform::Canvas>();
    }
    SceneObject* Widget(const char* name) {
        SceneObject* object = SceneObject::Create(name, &canvas->GetTransform());
        platform::RectTransform::Ensure(*object);
        return object;
    }
    // Adding 0.5 rounds to the nearest whole frame. A quotient that lands just under a whole
    // number would otherwise lose a frame.
    void Seconds(float s) { RunFrames(static_cast<int>(s / FRAME + 0.5f)); }

    SceneObject* canvas = nullptr;
};

TEST_F(WidgetsTest, BlinkTextPulsesItsScaleAboutItsCentreForever) {
    SceneObject* label = Widget("Label");
    // Starts from a corner pivot, so the centre found after the first frame must have been set by
    // the component.
    label->GetComponent<platform::RectTransform>()->pivot = {0, 1};
    label->AddComponent<platform::Text>()->text = "TAP";
    label->AddComponent<BlinkText>();
    RunFrames(1);
    EXPECT_EQ(label->GetComponent<platform::RectTransform>()->pivot, (platform::Vector2{0.5f, 0.5f}));
    // 1 s up to 1.2 and 1 s back, again and again.
    for (int cycle = 0; cycle < 3; ++cycle) {
        // Samples the peak and then the trough. Three cycles catch a pulse that stops after one
        // round or drifts out of step.
        Seconds(1);
        EXPECT_NEAR(label->GetTransform().LocalScale().x, 1.2f, 0.01f) << "cycle " << cycle;
        Seconds(1);
        EXPECT_NEAR(label->GetTransform().LocalScale().x, 1.0f, 0.01f) << "cycle " << cycle;
    }
}

TEST_F(WidgetsTest, BlinkTextWithFadeOutPulsesTheAlphaInstead) {
    SceneObject* label = Widget("Label");
    auto* text = label->AddComponent<platform::Text>();
    // The flag is set before the first frame runs, so the pulse starts as a fade and the scale
    // stays at 1.
    label->AddComponent<BlinkText>()->fadeOut = true;
    RunFrames(1);
    Seconds(1);
    EXPECT_NEAR(text->color.a, 0.3f, 0.02f);
    EXPECT_FLOAT_EQ(label->GetTransform().LocalScale().x, 1) << "the scale is left alone";
    Seconds(1);
    EXPECT_NEAR(text->color.a, 1.0f, 0.02f);
}

TEST_F(WidgetsTest, ATouchAreaDrawsNothingButStopsTouchesOverWhatLiesBelow) {
    SceneObject* below = Widget("Below");
    below->GetComponent<platform::RectTransform>()->Stretch();
    below->AddComponent<platform::Image>();
    auto* button = below->AddComponent<platform::Button>();
    int clicks = 0;
    button->onClick.Add(platform::Callback([&clicks] { ++clicks; }));

    SceneObject* area = Widget("TouchArea");
    // Both widgets cover the whole canvas. The area is the later sibling and so lies on top, which
    // is why the raycast finds it before the button.
    area->GetComponent<platform::RectTransform>()->Stretch();
    auto* touch = area->AddComponent<OrvoTemplate::NonDrawingGraphic>();

    platform::UISystem& ui = platform::UISystem::Get();
    const platform::Vector2 middle = platform::Vector2{270, 480};
    EXPECT_EQ(ui.Raycast(middle), touch);
    ui.QueuePointerDown(0, middle);
    ui.QueuePointerUp(0, middle);
    // Queued touches are handled during a frame, so the click count can be read only afterwards.
    RunFrames(1);
    EXPECT_EQ(clicks, 0) << "the touch stopped at the invisible area";

    // The same tap now reaches the button. This shows that the zero above came from the area and
    // not from a button that ignores touches.
    touch->SetEnabled(false);
    ui.QueuePointerDown(0, middle);
    ui.QueuePointerUp(0, middle);
    RunFrames(1);
    EXPECT_EQ(clicks, 1);
}

} // namespace
