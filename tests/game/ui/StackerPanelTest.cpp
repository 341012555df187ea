// The carried-resource counter on a hand-built panel with its own holder template: holders popping in,
// pulsing, shrinking away and coming back.
#include "tests/support/GameFixture.h"

#include "game/shop/CompoundHolder.h"
#include "game/ui/StackerPanel.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace {

using Kind = CompoundBase::CompoundType;
using platform::SceneObject;
using platform::Transform;

// Stands for the player: its start rebuilds a saved column into the counter.
class ColumnRebuilder : public platform::Behaviour {
public:
    // The test fills this in before the first frame, because OnStart dereferences it.
    platform::Ref<StackerPanel> panel;

protected:
    // Adds two wood and one iron in a single start, so the counter has to read 2 and 1 afterwards,
    // and the second wood lands while the first one's pop has only just begun.
    void OnStart() override {
        for (Kind kind : {Kind::wood, Kind::wood, Kind::iron})
            panel->Add(kind);
    }
};

class StackerPanelTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        BuildHolderTemplate();
        canvas = SceneObject::Create("Canvas");
        canvas->AddComponent<platform::Canvas>();
    }

    // As the shop's holder: a background image (off, to see the counter switch it on), an icon child
    // and a counter label.
    void BuildHolderTemplate() {
        SceneObject* root =
            platform::Resources::CreateTemplate(StackerPanel::HOLDER_TEMPLATE, "CompoundHolder");
        platform::RectTransform::Ensure(*root);
        root->AddComponent<platform::Image>()->SetEnabled(false);
        SceneObject* icon = SceneObject::Create("Icon", &root->GetTransform());
        icon->AddComponent<platform::Image>();
        SceneObject* label = SceneObject::Create("Counter", &root->GetTransform());
        auto* holder = root->AddComponent<CompoundHolder>();
        // The label is wired by hand because Count reads the shown number through this field.
        holder->counter = label->AddComponent<platform::Text>();
    }

    // Only builds the panel and runs no frame, so a caller can still wire other objects to it
    // before anything starts. The canvas must belong to the current engine, as the panel is
    // parented to it.
    StackerPanel* MakePanel() {
        SceneObject* object = SceneObject::Create("StackerPanel", &canvas->GetTransform());
        platform::RectTransform::Ensure(*object);
        object->AddComponent<platform::CanvasGroup>();
        return object->AddComponent<StackerPanel>();
    }
    // Builds the panel and runs its start.
    StackerPanel& StartedPanel() {
        panel = MakePanel();
        RunFrames(1);
        return *panel;
    }

    // The kind's enum value doubles as the child index, so this works only on a started panel and
    // only for kinds that own a holder.
    Transform& Holder(Kind kind) { return *panel->GetTransform().GetChild(static_cast<size_t>(kind)); }
    bool Shown(Kind kind) { return Holder(kind).GetSceneObject().ActiveSelf(); }
    float Scale(Kind kind) { return Holder(kind).LocalScale().x; }
    std::string Count(Kind kind) {
        return Holder(kind).GetSceneObject().GetComponent<CompoundHolder>()->counter->RenderedText();
    }
    // The largest scale seen over `seconds`.
    float PeakScale(Kind kind, float seconds) {
        float peak = Scale(kind);
        // Adding a half rounds to the nearest frame. At sixty frames a second 0.55 s is 33 frames,
        // and a quotient that float division leaves just under 33 would otherwise be cut to 32.
        for (int f = 0; f < static_cast<int>(seconds / FRAME + 0.5f); ++f) {
            RunFrames(1);
            peak = std::max(peak, Scale(kind));
        }
        return peak;
    }

    SceneObject* canvas = nullptr;
    StackerPanel* panel = nullptr;
};

TEST_F(StackerPanelTest, StartMakesOneHiddenHolderPerCarriedKind) {
    StackerPanel& counter = StartedPanel();
    // An assertion rather than an expectation, since Holder below indexes these children.
    ASSERT_EQ(counter.GetTransform().ChildCount(), 2u);
    EXPECT_EQ(counter.compoundTypes, (std::vector<int>{0, 0}));
    for (Kind kind : {Kind::wood, Kind::iron}) {
        SCOPED_TRACE(static_cast<int>(kind));
        EXPECT_FALSE(Shown(kind));
        EXPECT_FLOAT_EQ(Scale(kind), 0);
        EXPECT_EQ(Count(kind), "0");
        SceneObject& holder = Holder(kind).GetSceneObject();
        EXPECT_EQ(holder.GetComponent<CompoundHolder>()->cType, kind);
        EXPECT_EQ(holder.GetComponent<platform::RectTransform>()->SizeDelta(),
                  (platform::Vector2{StackerPanel::HOLDER_WIDTH, 70}));
        EXPECT_TRUE(holder.GetComponent<platform::Image>()->Enabled());
    }
    // Both holders have the same size, so only their positions can keep them apart.
    EXPECT_NE(Holder(Kind::wood).GetSceneObject().GetComponent<platform::RectTransform>()->AnchoredPosition(),
              Holder(Kind::iron).GetSceneObject().GetComponent<platform::RectTransform>()->AnchoredPosition())
        << "the two holders do not lie on top of each other";
}

TEST_F(StackerPanelTest, TheFirstPiecePopsItsHolderInAndTheNextOnesPulseIt) {
    StartedPanel();
    panel->Add(Kind::wood);
    EXPECT_TRUE(Shown(Kind::wood));
    EXPECT_EQ(Count(Kind::wood), "1");
    // The window outlasts the pop, so the same call both catches the overshoot and leaves the
    // holder settled at 1 for the next check.
    EXPECT_GT(PeakScale(Kind::wood, 0.55f), 1.0f) << "the pop overshoots";
    EXPECT_FLOAT_EQ(Scale(Kind::wood), 1);

    panel->Add(Kind::wood);
    EXPECT_EQ(Count(Kind::wood), "2");
    const float peak = PeakScale(Kind::wood, 0.55f);
    // The lower bound proves that a pulse ran at all; the small allowance on the upper one only
    // absorbs float rounding.
    EXPECT_GT(peak, 1.05f);
    EXPECT_LE(peak, 1.2f + 1e-4f) << "the pulse swings no further than the punch";
    EXPECT_FLOAT_EQ(Scale(Kind::wood), 1);
    EXPECT_FALSE(Shown(Kind::iron)) << "the other kind is left alone";
}

TEST_F(StackerPanelTest, APulseDuringThePopCompletesThePopFirst) {
    StartedPanel();
    panel->Add(Kind::wood);
    // Three frames are 0.05 s, which leaves the pop well short of its end when the second piece
    // arrives.
    RunFrames(3);
    panel->Add(Kind::wood);
    RunFrames(1);
    EXPECT_GT(Scale(Kind::wood), 0.9f) << "the pop jumped to its end before the pulse began";
    RunFrames(40);
    EXPECT_FLOAT_EQ(Scale(Kind::wood), 1);
}

TEST_F(StackerPanelTest, TheLastPieceLeavingShowsZeroWhileTheHolderShrinksAway) {
    StartedPanel();
    panel->Add(Kind::iron);
    // Lets the pop finish, so that the shrink starts from full scale.
    RunFrames(40);
    panel->Remove(Kind::iron);
    // Read before any frame runs: Remove itself has to update the text, not the end of the shrink.
    EXPECT_EQ(Count(Kind::iron), "0");
    // The two waits bracket the end of the shrink: after 25 frames, about 0.42 s, the holder is
    // still active, and after 35, about 0.58 s, it is gone.
    RunFrames(25);
    EXPECT_TRUE(Shown(Kind::iron)) << "still shrinking";
    EXPECT_LT(Scale(Kind::iron), 0.8f);
    RunFrames(10);
    EXPECT_FALSE(Shown(Kind::iron));
    EXPECT_FLOAT_EQ(Scale(Kind::iron), 0);
    EXPECT_EQ(panel->compoundTypes[1], 0);
}

TEST_F(StackerPanelTest, APieceArrivingWhileTheHolderShrinksBringsItBack) {
    StartedPanel();
    panel->Add(Kind::wood);
    RunFrames(40);
    panel->Remove(Kind::wood);
    RunFrames(12); // 0.2 s into the shrink
    panel->Add(Kind::wood);
    // A full second reaches well past the moment the first shrink would have ended, so a hide left
    // over from it would show up here.
    RunFrames(60);
    EXPECT_TRUE(Shown(Kind::wood)) << "the cancelled shrink never hides it";
    EXPECT_FLOAT_EQ(Scale(Kind::wood), 1);
    EXPECT_EQ(Count(Kind::wood), "1");
}

TEST_F(StackerPanelTest, AColumnRebuiltByThePlayersStartShowsBothHolders) {
    // The player is created first, as the counter must start before it regardless.
    engine->GetScene().BeginBatch();
    auto* player = SceneObject::Create("Player")->AddComponent<ColumnRebuilder>();
    panel = MakePanel();
    // Assigned while the batch is still open, ahead of the frames that run the player's start.
    player->panel = panel;
    engine->GetScene().EndBatch();
    RunFrames(40);
    EXPECT_TRUE(Shown(Kind::wood));
    EXPECT_TRUE(Shown(Kind::iron));
    EXPECT_EQ(Count(Kind::wood), "2");
    EXPECT_EQ(Count(Kind::iron), "1");
    EXPECT_FLOAT_EQ(Scale(Kind::iron), 1);
}

TEST_F(StackerPanelTest, MoneyAndAMissingTemplateChangeNothing) {
    StartedPanel();
    // Money has no entry among the two counts, so neither call may touch the list or index past
    // its end.
    panel->Add(Kind::money);
    panel->Remove(Kind::money);
    EXPECT_EQ(panel->compoundTypes, (std::vector<int>{0, 0}));

    NewEngine(); // no holder template registered in this one
    // The old canvas went with the old engine, and MakePanel parents to this member, so it is
    // replaced before the panel is built.
    canvas = SceneObject::Create("Canvas");
    StackerPanel& bare = StartedPanel();
    EXPECT_EQ(bare.GetTransform().ChildCount(), 0u);
    // With no children Holder cannot be used here; what is checked is that both calls return
    // normally.
    bare.Add(Kind::wood); // no holder to show it on
    bare.Remove(Kind::wood);
}

} // namespace
