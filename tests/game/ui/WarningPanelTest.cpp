// The off-screen markers, seen through a camera at the origin looking along +z on a 1080 x 1920
// canvas: where each marker sits, how big it is, where its icon points and whether it is shown.
#include "tests/support/GameFixture.h"
#include "tests/support/MathExpect.h"

#include "game/flow/LevelManager.h"
#include "game/input/CameraManager.h"
#include "game/player/PlayerController.h"
#include "game/ui/UIManager.h"
#include "game/ui/WarningArrow.h"
#include "game/ui/WarningPanel.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;
using testing_support::Near;

// Each test calls Build for the scene, then drives it with Frame, Frames or Feed and reads markers
// through At, Size, Scale and IconAngle. Nothing is built in SetUp, so the fields are empty until
// Build has run.
class WarningPanelTest : public testing_support::GameFixture {
protected:
    static constexpr float STEP = 0.02f;
    Ref<WarningPanel> panel;
    Ref<Transform> player, warnings;
    Ref<WarningArrow> goalArrow;
    Ref<Camera> camera;
    Vector2 canvas;

    // Everything between BeginBatch and EndBatch is created and wired up before the first frame
    // runs, so the panel has its marker list and goal arrow by then. The camera keeps its default
    // pose, which the expected viewport positions depend on.
    void Build(Vector3 playerAt = {0, 0, 0}) {
        Device::SetScreenSize(1080, 1920);
        Scene& scene = engine->GetScene();
        scene.BeginBatch();
        auto* level = SceneObject::Create("LevelManager")->AddComponent<OrvoTemplate::LevelManager>();
        SceneObject* character = SceneObject::Create("Player");
        character->GetTransform().SetPosition(playerAt);
        level->pc = character->AddComponent<PlayerController>();
        player = &character->GetTransform();

        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->tag = "MainCamera";
        camera = cam->AddComponent<Camera>();
        cam->AddComponent<OrvoTemplate::CameraManager>();

        SceneObject* root = SceneObject::Create("Canvas");
        root->AddComponent<Canvas>();
        RectTransform::Ensure(*root);
        root->AddComponent<OrvoTemplate::UIManager>();
        SceneObject* layer = SceneObject::Create("WarningPanel", &root->GetTransform());
        RectTransform::Ensure(*layer).Stretch();
        panel = layer->AddComponent<WarningPanel>();
        SceneObject* list = SceneObject::Create("Warnings", &layer->GetTransform());
        RectTransform::Ensure(*list).Stretch();
        warnings = &list->GetTransform();
        // The list starts with a single marker. More targets than markers make the panel clone,
        // which the tests see as a growing child count.
        Marker("Warning", *warnings);
        goalArrow = Marker("GoalArrow", layer->GetTransform());
        panel->warningParent = warnings;
        panel->goalArrow = goalArrow;
        scene.EndBatch();
        Frame();
        // The size is read after the first frame and serves as the base for the expected
        // positions. A failed ASSERT here leaves Build alone, not the test that called it.
        canvas = OrvoTemplate::UIManager::instance->canvasSize;
        ASSERT_TRUE(Near(canvas, {1080, 1920}, 1));
    }

    // Anchored at the lower-left corner and hidden, its icon pointing right, as the HUD authors it.
    static WarningArrow* Marker(const char* name, Transform& parent) {
        SceneObject* marker = SceneObject::Create(name, &parent);
        RectTransform& rect = RectTransform::Ensure(*marker);
        // With both anchors in the corner, the anchored position counts from the lower left of the
        // stretched parent. At can therefore be compared directly with canvas coordinates, and
        // SizeDelta is the marker's real size.
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetSizeDelta({150, 150});
        // Scale zero is the hidden state. Showing a marker grows it to 1 and closing it shrinks it
        // back, so Scale tells how far that has gone.
        marker->GetTransform().SetLocalScale(Vector3::Zero());
        SceneObject* icon = SceneObject::Create("Icon", &marker->GetTransform());
        RectTransform::Ensure(*icon);
        auto* arrow = marker->AddComponent<WarningArrow>();
        // The icon is a child with its own transform, so it can turn while the marker itself stays
        // upright.
        arrow->warningIcon = &icon->GetTransform();
        return arrow;
    }

    // One frame is 0.02 s, so the 40 frames used in many tests are 0.8 s, long enough for a marker
    // to grow or shrink completely.
    void Frame() { engine->RunFrame(STEP); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Markers are matched to targets by index: child k belongs to the k-th position given to
    // SetWarnings.
    WarningArrow& Arrow(size_t k) const {
        return *warnings->GetChild(k)->GetSceneObject().GetComponent<WarningArrow>();
    }
    static Vector2 At(const WarningArrow& a) { return a.GetComponent<RectTransform>()->AnchoredPosition(); }
    static float Size(const WarningArrow& a) { return a.GetComponent<RectTransform>()->SizeDelta().x; }
    static float Scale(const WarningArrow& a) { return a.GetTransform().LocalScale().x; }
    // The icon's turn about the screen's normal, in -180..180.
    static float IconAngle(const WarningArrow& a) {
        // Turns the icon's local right axis into world space and measures its angle from +x. An
        // icon pointing down gives (0, -1) and so -90; one pointing left gives 180 or -180.
        const Vector3 right = a.warningIcon->Rotation() * Vector3{1, 0, 0};
        return Mathf::Atan2(right.y, right.x) * Mathf::Rad2Deg;
    }
    // Feeds the same positions every frame for `frames` frames, as the level does during a wave.
    void Feed(const std::vector<Vector3>& poses, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The positions are handed over before each frame, so the frame that follows works
            // with the current list.
            panel->SetWarnings(poses);
            Frame();
        }
    }
};

TEST_F(WarningPanelTest, APointBehindTheCameraIsJudgedByItsMirrorImageInFront) {
    Build();
    // The camera looks along +z from the origin, so mirroring changes the sign of z alone: -5
    // becomes 5, while x and y stay.
    EXPECT_TRUE(Near(WarningPanel::GetFrontVector({-20, 1, -5}, *camera), {-20, 1, 5}, 1e-4f));
    EXPECT_TRUE(Near(WarningPanel::GetFrontVector({3, 1, 7}, *camera), {3, 1, 7}, 1e-4f)) << "in front: kept";

    // Behind and far left: the marker sits at the left border, not the right one.
    Feed({{-20, 0, -5}, {0, 0, -10}}, 40);
    // The mirror image of the first point is (-20, 0, 5), which lies beyond the left border.
    // Dropping the mirror step would risk the wrong side, because projecting a point behind the
    // camera flips it.
    EXPECT_FALSE(Arrow(0).willClose);
    EXPECT_NEAR(At(Arrow(0)).x, WarningArrow::BORDER, 0.5f);
    EXPECT_NEAR(Scale(Arrow(0)), 1, 1e-3f);
    // Straight behind: the mirror image is mid-screen, so no marker.
    EXPECT_TRUE(Arrow(1).willClose);
    // The point (0, 0, -10) mirrors to (0, 0, 10), which is in the middle of the screen and counts
    // as visible.
    EXPECT_NEAR(Scale(Arrow(1)), 0, 1e-3f);
}

TEST_F(WarningPanelTest, ATargetOffTheLeftBorderAtMidHeightGetsAMarker200InsidePointingLeft) {
    Build();
    const Vector3 target{-50, 0, 10};
    const Vector3 v = camera->WorldToViewportPoint(target);
    // Checks the setup first: a viewport x below 0 is left of the screen and a y of 0.5 is
    // mid-height. If the camera differed, the expectations below would mean nothing.
    ASSERT_LT(v.x, 0);
    ASSERT_NEAR(v.y, 0.5f, 1e-4f);
    Feed({target});
    const WarningArrow& arrow = Arrow(0);
    EXPECT_TRUE(Near(At(arrow), {WarningArrow::BORDER, canvas.y / 2}, 0.5f));
    // Pointing left may read as 180 or -180 depending on rounding, so the absolute value is
    // compared.
    EXPECT_NEAR(std::abs(IconAngle(arrow)), 180, 0.5f);
    EXPECT_NEAR(Size(arrow), WarningArrow::FAR_SIZE, 0.01f) << "51 units away";
}

TEST_F(WarningPanelTest, TheGoalOnScreenHoversAboveItPointingDownSizedByThePlayersDistance) {
    // The distances on the ground are 8, 6, 13, 18 and 40. Between 8 and 18 the sizes fall by 10
    // per unit: 150 at 8, 100 at 13, 50 at 18. Nearer or farther they stay at the two ends. In the
    // second case the height of 6 would make the distance about 8.5 if it counted, and the size
    // would drop below 150.
    struct Case {
        Vector3 player;
        float size;
    };
    // The goal is 10 ahead; height never counts.
    const Case cases[] = {
        {{0, 0, 2}, 150}, {{0, 6, 4}, 150}, {{0, 0, -3}, 100}, {{0, 0, -8}, 50}, {{0, 0, -30}, 50},
    };
    Build();
    SceneObject* goal = SceneObject::Create("Goal");
    goal->GetTransform().SetPosition({0, 0, 10});
    panel->goal = &goal->GetTransform();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "player at z " << c.player.z << " y " << c.player.y);
        player->SetPosition(c.player);
        Frame();
        // The goal is mid-screen, so the marker sits a tenth of the canvas height above the
        // centre: 960 + 192 = 1152 on a height of 1920. The place is the same in each case because
        // the player's position affects the size alone.
        EXPECT_TRUE(Near(At(*goalArrow), {canvas.x / 2, canvas.y / 2 + canvas.y * 0.1f}, 0.5f));
        EXPECT_NEAR(IconAngle(*goalArrow), -90, 0.5f);
        EXPECT_NEAR(Size(*goalArrow), c.size, 0.01f);
    }
    EXPECT_FALSE(goalArrow->willClose);

    // Off screen to the right it becomes a border arrow.
    goal->GetTransform().SetPosition({80, 0, 10});
    Frame();
    // The same marker changes from hovering to the border: its x is the canvas width less BORDER,
    // and its icon turns from down to right.
    EXPECT_TRUE(Near(At(*goalArrow), {canvas.x - WarningArrow::BORDER, canvas.y / 2}, 0.5f));
    EXPECT_NEAR(IconAngle(*goalArrow), 0, 0.5f);

    panel->DisableGoal();
    // The target is dropped at once, but the marker needs some frames to shrink, so its scale is
    // checked 30 frames (0.6 s) later.
    EXPECT_EQ(panel->goal.Get(), nullptr);
    Frames(30);
    EXPECT_TRUE(goalArrow->willClose);
    EXPECT_NEAR(Scale(*goalArrow), 0, 1e-3f);
}

// The goal marker is enabled every frame; only the first call may start its tween.
TEST_F(WarningPanelTest, EnablingAShownMarkerEveryFrameLetsItsTweenFinish) {
    Build();
    SceneObject* goal = SceneObject::Create("Goal");
    goal->GetTransform().SetPosition({0, 0, 10});
    panel->goal = &goal->GetTransform();
    // After 12 frames, 0.24 s, the marker has to be well on its way. A tween restarted in each
    // frame would stay near its first step and fail this bound.
    Frames(12);
    const float midway = Scale(*goalArrow);
    EXPECT_GT(midway, 0.3f);
    Frames(20);
    EXPECT_NEAR(Scale(*goalArrow), 1, 1e-3f);
}

TEST_F(WarningPanelTest, MarkersAreClonedAsNeededAndKeptWhenFewerTargetsRemain) {
    Build();
    // The targets leave the view at the left, right, top, bottom and upper left, so each of the
    // five needs a marker.
    const std::vector<Vector3> five{{-50, 0, 10}, {50, 0, 10}, {0, 60, 10}, {0, -60, 10}, {-40, 40, 10}};
    Feed(five, 40);
    ASSERT_EQ(warnings->ChildCount(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(Arrow(k).willClose);
        EXPECT_NEAR(Scale(Arrow(k)), 1, 1e-3f) << "every marker grows in fully, clones included";
        // A clone that still referred to the first marker's icon would turn that one and leave its
        // own unturned.
        EXPECT_EQ(Arrow(k).warningIcon->Parent(), &Arrow(k).GetTransform()) << "its own icon";
    }
    EXPECT_TRUE(Near(At(Arrow(1)), {canvas.x - WarningArrow::BORDER, canvas.y / 2}, 0.5f));

    // With three targets left, markers 3 and 4 close but stay in the list as spares. The child
    // count therefore remains five.
    Feed({five.begin(), five.begin() + 3}, 40);
    ASSERT_EQ(warnings->ChildCount(), 5u);
    for (size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Arrow(k).willClose, k >= 3);
        EXPECT_NEAR(Scale(Arrow(k)), k >= 3 ? 0 : 1, 1e-3f);
    }

    Feed(five, 40);
    EXPECT_EQ(warnings->ChildCount(), 5u) << "hidden markers are shown again, none cloned";
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(Scale(Arrow(k)), 1, 1e-3f) << k;

    // No positions are fed after this call, so the shrinking has to run to its end on plain
    // frames.
    panel->ClearWarnings();
    Frames(30);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR(Scale(Arrow(k)), 0, 1e-3f) << k;
}

// A new marker made while the first one is still growing must not stop that growth.
TEST_F(WarningPanelTest, AMarkerClonedMidTweenLeavesTheOriginalsTweenAlone) {
    Build();
    // Five frames, 0.1 s, leave the first marker partly grown when the second target arrives and a
    // clone is made from it.
    Feed({{-50, 0, 10}}, 5);
    Feed({{-50, 0, 10}, {50, 0, 10}}, 40);
    EXPECT_NEAR(Scale(Arrow(0)), 1, 1e-3f);
    EXPECT_NEAR(Scale(Arrow(1)), 1, 1e-3f);
}

TEST_F(WarningPanelTest, EnemiesAllOnScreenGetNoMarker) {
    Build();
    Feed({{0, 0, 10}, {2, 1, 12}, {-2, 0, 8}}, 40);
    // Goes over whatever markers exist, so the test holds whether or not hidden ones were cloned
    // for visible targets.
    for (size_t k = 0; k < warnings->ChildCount(); ++k) {
        EXPECT_TRUE(Arrow(k).willClose) << k;
        EXPECT_NEAR(Scale(Arrow(k)), 0, 1e-3f) << k;
    }
}

} // namespace
