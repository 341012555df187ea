// Panel fades on a hand-built panel: what a show or hide in the middle of another one leaves behind.
#include "tests/support/GameFixture.h"

#include "game/ui/EnemyCountPanel.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace {

using platform::CanvasGroup;
using platform::SceneObject;

// Counts the completions a fade hands back.
class CompletionCounter : public platform::Behaviour {
public:
    int calls = 0;
    // Starts out true, so a false can only come from a completion that found the panel inactive.
    bool panelActiveAtCall = true;
    platform::Ref<SceneObject> watched;
    void Completed() {
        ++calls;
        // Read at the moment of the call, because looking after the fade could not tell which came
        // first. An empty reference also gives false.
        panelActiveAtCall = watched && watched->ActiveSelf();
    }
};

// The counter sits on an object of its own, outside the panel, so hiding the panel does not
// deactivate it.
class PanelTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        SceneObject* canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<platform::Canvas>();
        SceneObject* object = SceneObject::Create("Panel", &canvas->GetTransform());
        platform::RectTransform::Ensure(*object);
        group = object->AddComponent<CanvasGroup>();
        panel = object->AddComponent<EnemyCountPanel>(); // any concrete panel
        counter = SceneObject::Create("Counter")->AddComponent<CompletionCounter>();
        counter->watched = object;
    }
    platform::Callback Done() { return platform::Callback::Of<&CompletionCounter::Completed>(counter); }
    // Rounds to the nearest whole frame: at 60 frames a second 0.25 s gives 15. A bare cast would
    // drop a frame whenever the float division lands just below a whole number.
    void Seconds(float s) { RunFrames(static_cast<int>(s / FRAME + 0.5f)); }

    EnemyCountPanel* panel = nullptr;
    CanvasGroup* group = nullptr;
    CompletionCounter* counter = nullptr;
};

TEST_F(PanelTest, ShowingDuringAHideStartsFromTheCurrentAlphaAndNeverDeactivates) {
    panel->ActiveSmooth(false, 0.5f, Done());
    Seconds(0.25f);
    const float halfway = group->alpha;
    // Both bounds make sure the fade is under way; at 0 or 1 the checks below would prove nothing
    // about turning round.
    ASSERT_GT(halfway, 0.05f);
    ASSERT_LT(halfway, 0.95f);

    panel->ActiveSmooth(true, 0.5f, Done());
    EXPECT_FLOAT_EQ(group->alpha, halfway) << "no jump when the fade turns round";
    // 40 frames are about 0.67 s, past the show's 0.5 s and the 0.25 s the hide had left. Checking
    // after each one catches even a brief deactivation.
    for (int frame = 0; frame < 40; ++frame) {
        RunFrames(1);
        ASSERT_TRUE(panel->GetSceneObject().ActiveSelf()) << "deactivated at frame " << frame;
        ASSERT_GE(group->alpha, halfway - 1e-5f);
    }
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_EQ(counter->calls, 1) << "only the show's completion runs; the stopped hide's never does";
}

TEST_F(PanelTest, IsVisibleOnlyOnceAFadeInHasReachedFullAlpha) {
    panel->Active(false);
    EXPECT_FALSE(panel->GetSceneObject().ActiveSelf());
    EXPECT_FLOAT_EQ(group->alpha, 0);

    panel->ActiveSmooth(true, 0.5f, Done());
    EXPECT_TRUE(panel->GetSceneObject().ActiveSelf()) << "a show activates first";
    Seconds(0.25f);
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(counter->calls, 0);
    // Brings the total to 0.55 s, a few frames beyond the fade's end, so frame rounding cannot
    // decide the result.
    Seconds(0.3f);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(counter->calls, 1);
}

TEST_F(PanelTest, AHideDeactivatesWhenItEndsAndThenCallsBack) {
    panel->ActiveSmooth(false, 0.5f, Done());
    Seconds(0.25f);
    EXPECT_TRUE(panel->GetSceneObject().ActiveSelf());
    Seconds(0.3f);
    EXPECT_FALSE(panel->GetSceneObject().ActiveSelf());
    EXPECT_EQ(counter->calls, 1);
    EXPECT_FALSE(counter->panelActiveAtCall) << "the object is already inactive when the callback runs";
}

TEST_F(PanelTest, AnInstantShowLeavesARunningHideToFinishItsWork) {
    panel->ActiveSmooth(false, 0.5f);
    Seconds(0.1f);
    // Sets the alpha at once but does not stop the fade, which still has 0.4 s to run and
    // deactivates the object at its end.
    panel->Active(true);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    Seconds(0.5f);
    EXPECT_FALSE(panel->GetSceneObject().ActiveSelf()) << "the hide's end still applies";
}

TEST_F(PanelTest, SmoothFadeLeavesTheActiveStateAlone) {
    panel->ActiveSmooth(false, 0.5f);
    Seconds(0.1f);
    panel->SmoothFade(0, 0.2f); // stops the hide, so nothing deactivates
    // Runs to 0.6 s in total, past both the new fade's end at 0.3 s and the 0.5 s at which the
    // first hide would have deactivated the object.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_TRUE(panel->GetSceneObject().ActiveSelf());
}

TEST_F(PanelTest, APanelWithoutACanvasGroupIgnoresFades) {
    SceneObject* bare = SceneObject::Create("Bare");
    auto* plain = bare->AddComponent<EnemyCountPanel>();
    // With no group to fade, the whole request is dropped: the object stays active and the
    // completion is not called, so a caller cannot count on it here.
    plain->ActiveSmooth(false, 0.2f, Done());
    Seconds(0.3f);
    EXPECT_TRUE(bare->ActiveSelf());
    EXPECT_FALSE(plain->IsVisible());
    EXPECT_EQ(counter->calls, 0);
}

} // namespace
