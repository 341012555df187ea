// The real island scene, headless, touched through the UI's pointer queue as a finger would.
#include "tests/support/GameFixture.h"

#include "app/StateSnapshot.h"
#include "content/Hud.h"
#include "content/InputAndCamera.h"
#include "game/input/CameraManager.h"
#include "game/input/InputManager.h"
#include "game/player/PlayerController.h"
#include "game/ui/EnemyCountPanel.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"
#include "tests/support/MathExpect.h"

#include <nlohmann/json.hpp>

#include <vector>

using OrvoTemplate::CameraManager;
using OrvoTemplate::InputManager;
using platform::Vector2;
using platform::Vector3;
using testing_support::Near;
using json = nlohmann::json;

namespace {

// Every test here follows one pattern: queue pointer events in screen pixels, run frames or
// physics steps so the engine consumes them, then read the result from a snapshot or from the live
// components. Nothing changes between queuing an event and running the engine.
class InputScenarioTest : public testing_support::GameFixture {
protected:
    // Builds a new snapshot on each call, so a json taken earlier keeps the old state and must be
    // taken again after more frames.
    static json Snapshot() { return json::parse(StateSnapshot::Standard().ToJson()); }
    platform::UISystem& Ui() { return platform::UISystem::Get(); }
    platform::Transform& Player() {
        // Looked up by name on each call rather than cached, so it still finds the right object
        // after a restart has replaced the scene. StartIsland must have succeeded first.
        return engine->GetScene().FindObject(content::PLAYER_NAME)->GetTransform();
    }
    // Somewhere on the play area that no HUD element covers.
    Vector2 OpenGround() const {
        // On the 540 by 960 test screen this is (270, 384), with y counted upwards from the bottom
        // edge.
        return {platform::Device::ScreenWidth() * 0.5f, platform::Device::ScreenHeight() * 0.4f};
    }
};

TEST_F(InputScenarioTest, ADragOnThePlayAreaReachesTheJoystickAndTheSnapshot) {
    ASSERT_TRUE(StartIsland());
    ASSERT_TRUE(InputManager::instance);
    json before = Snapshot();
    // The whole input object is compared, so an added field fails here too. The integer zeros
    // match floating zeros because the json library compares numbers by value.
    EXPECT_EQ(before["input"], json({{"pressed", false}, {"joystick", {0, 0}}}));
    EXPECT_EQ(before["screen"], json({{"width", 540}, {"height", 960}}));

    const Vector2 start = OpenGround();
    Ui().QueuePointerDown(0, start);
    RunFrames(1);
    EXPECT_TRUE(Snapshot()["input"]["pressed"]);
    Ui().QueuePointerMove(0, start + Vector2{150, 0});
    // The joystick is sampled in physics steps, so the queued move needs steps, not just a
    // rendered frame, before its vector can be read.
    RunPhysicsSteps(2);

    json during = Snapshot();
    EXPECT_EQ(during["input"]["pressed"], true);
    ASSERT_EQ(during["input"]["joystick"].size(), 2u);
    // On this screen 100 pixels of drag is full deflection: 150 pixels would give 1.5 and is
    // capped at 1.
    EXPECT_NEAR(during["input"]["joystick"][0].get<double>(), 1, 1e-6);
    EXPECT_NEAR(during["input"]["joystick"][1].get<double>(), 0, 1e-6);

    Ui().QueuePointerUp(0, start + Vector2{150, 0});
    RunFrames(1);
    json after = Snapshot();
    EXPECT_EQ(after["input"]["pressed"], false);
    // Since the vector outlives the touch, a reader must check "pressed" to know whether a finger
    // is down; a non-zero joystick alone does not tell.
    EXPECT_NEAR(after["input"]["joystick"][0].get<double>(), 1, 1e-6) << "the last vector raised stays";
}

TEST_F(InputScenarioTest, TheTouchAreaLiesUnderEveryHudButton) {
    ASSERT_TRUE(StartIsland());
    platform::Transform* canvas = content::HudCanvas();
    ASSERT_NE(canvas, nullptr);
    // The first child is taken because sibling order decides what lies on top: later children of
    // the canvas cover earlier ones, both in drawing and for touches.
    platform::Transform* area = canvas->GetChild(0);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->GetSceneObject().name, content::INPUT_AREA_NAME);
    EXPECT_EQ(area->GetSceneObject().GetComponent<InputManager>(), InputManager::instance.Get());

    // An open spot's topmost touch target is the area itself; a button's is the button.
    const platform::Graphic* areaGraphic = area->GetSceneObject().GetComponent<platform::Graphic>();
    EXPECT_EQ(Ui().Raycast(OpenGround()), areaGraphic);
    int buttons = 0;
    for (platform::Button* button : FindAll<platform::Button>()) {
        if (!button->GetSceneObject().ActiveInHierarchy()) continue;
        const auto* rect = button->GetSceneObject().GetComponent<platform::RectTransform>();
        const platform::Canvas* buttonCanvas = rect ? rect->GetCanvas() : nullptr;
        if (!buttonCanvas) continue;
        // Only buttons that take touches right now (not faded out by their panel).
        const platform::Graphic* face = button->GetSceneObject().GetComponent<platform::Graphic>();
        // IsTouchTargetAt takes the point in canvas units, as WorldRect gives it, while Raycast
        // below needs screen pixels, hence the conversion only after this check.
        if (!face || !face->IsTouchTargetAt(rect->WorldRect().Center())) continue;
        const Vector2 centre = buttonCanvas->CanvasToScreen(rect->WorldRect().Center());
        const platform::Graphic* top = Ui().Raycast(centre);
        // Only the touch area is ruled out as the topmost target; the graphic hit need not be the
        // button's own face.
        EXPECT_NE(top, areaGraphic) << button->GetSceneObject().name << " is under the touch area";
        ++buttons;
    }
    // Without this the loop could skip every button and the test would pass having checked none.
    EXPECT_GT(buttons, 0) << "the HUD shows at least one button";

    // A tap on the open ground is the joystick's; the cursor child exists and starts hidden.
    int downs = 0;
    InputManager::instance->onDown.Add([&downs] { ++downs; });
    // Press and release are queued within one frame, so this also shows that a tap shorter than a
    // frame still raises onDown exactly once.
    Ui().QueuePointerDown(0, OpenGround());
    Ui().QueuePointerUp(0, OpenGround());
    RunFrames(1);
    EXPECT_EQ(downs, 1);
    ASSERT_GT(area->ChildCount(), 0u);
    // Hidden means scaled to zero, not deactivated, and it is read after the tap has ended.
    EXPECT_EQ(area->GetChild(0)->LocalScale(), Vector3::Zero());
}

// Only buttons take a finger away from the joystick: the HUD's counters are read, not pressed.
TEST_F(InputScenarioTest, AFingerPutDownOnTheHudsCountersPressesTheJoystick) {
    ASSERT_TRUE(StartIsland());
    ASSERT_FALSE(FindAll<EnemyCountPanel>().empty());
    FindAll<EnemyCountPanel>().front()->Active(true); // as during a wave
    RunFrames(1);
    int downs = 0;
    InputManager::instance->onDown.Add([&downs] { ++downs; });
    for (const char* name : {"CoinPanel", "EnemyCountPanel"}) {
        platform::SceneObject* panel = engine->GetScene().FindObject(name);
        ASSERT_NE(panel, nullptr) << name;
        const auto* rect = panel->GetComponent<platform::RectTransform>();
        ASSERT_NE(rect, nullptr);
        const Vector2 centre = rect->GetCanvas()->CanvasToScreen(rect->WorldRect().Center());
        // The count is compared with its value before each press, so each panel must add exactly
        // one: 0 to 1 for the first, 1 to 2 for the second.
        const int before = downs;
        Ui().QueuePointerDown(0, centre);
        RunFrames(1);
        EXPECT_EQ(downs, before + 1) << "a finger on " << name << " reaches the joystick";
        EXPECT_TRUE(Snapshot()["input"]["pressed"]) << name;
        // The finger is lifted before the next panel so that pointer 0 starts a new press there
        // instead of being still held.
        Ui().QueuePointerUp(0, centre);
        RunFrames(1);
    }
}

TEST_F(InputScenarioTest, TheCameraStartsOnItsMarkAndTrailsThePlayer) {
    ASSERT_TRUE(StartIsland());
    ASSERT_TRUE(CameraManager::instance);
    platform::Camera* camera = CameraManager::instance->cam.Get();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera, platform::Camera::Main());
    // Twelve up and nine back along world z, which puts the camera 15 units from the player.
    const Vector3 offset{0, 12, -9};
    EXPECT_TRUE(Near(camera->GetTransform().Position(), Player().Position() + offset, 1e-3f));
    // A dot product above 0.999 allows the view direction to be off by about 2.5 degrees at most.
    EXPECT_GT(platform::Vector3::Dot(camera->GetTransform().Forward(),
                                     (Player().Position() - camera->GetTransform().Position()).Normalized()),
              0.999f)
        << "looking at the player";

    json snapshot = Snapshot();
    ASSERT_TRUE(snapshot["camera"].is_object());
    EXPECT_NEAR(snapshot["camera"]["position"][1].get<double>(), Player().Position().y + 12, 1e-3);

    // The player walks away: the camera lags, then catches up.
    const Vector3 away = Player().Position() + Vector3{-2, 0, -3}; // open ground
    // The jump is about 3.6 units long (the root of 4 + 9), so after one frame a smoothed camera
    // must still be more than 1 unit short, while a snapping one would be at 0.
    Player().SetPosition(away);
    RunFrames(1);
    const float lag = Vector3::Distance(camera->GetTransform().Position(), away + offset);
    EXPECT_GT(lag, 1.0f) << "smoothed, not snapped";
    RunFrames(180);
    EXPECT_TRUE(Near(camera->GetTransform().Position(), Player().Position() + offset, 1e-2f));
    // Checked apart from the camera, which is compared with the player's current position and
    // would also pass if the character had drifted.
    EXPECT_TRUE(Near(Player().Position(), away, 0.05f)) << "the character stands where it was put";
}

TEST_F(InputScenarioTest, TheCameraKeepsItsWorldOffsetWhenThePlayerTurns) {
    ASSERT_TRUE(StartIsland());
    platform::Camera* camera = CameraManager::instance->cam.Get();
    ASSERT_NE(camera, nullptr);
    const Vector3 offset{0, 12, -9};
    for (float yaw : {90.0f, 180.0f, -45.0f}) {
        // The yaws are absolute. If the offset turned with the player, a yaw of 180 would put the
        // camera at +9 on z instead of -9.
        Player().SetEulerAngles({0, yaw, 0});
        RunFrames(180);
        EXPECT_TRUE(Near(camera->GetTransform().Position(), Player().Position() + offset, 1e-2f))
            << "turned to " << yaw << " degrees";
        // Position alone would not notice a camera that stays in place but rotates, which would
        // skew the joystick's directions against the screen.
        EXPECT_GT(Vector3::Dot(camera->GetTransform().Right(), Vector3::Right()), 0.999f)
            << "screen-right stays world +x at " << yaw << " degrees";
    }
}

TEST_F(InputScenarioTest, AfterARestartTheNewSceneTakesTouchesFromScratch) {
    ASSERT_TRUE(StartIsland());
    const Vector2 start = OpenGround();
    Ui().QueuePointerDown(0, start);
    RunFrames(1);
    Ui().QueuePointerMove(0, start + Vector2{0, 60});
    RunPhysicsSteps(2);
    // Released at the starting point, not where the drag ended, yet the vector stays at 60 / 100 =
    // 0.6: lifting the finger does not resample it. This leaves a non-zero value for the restart
    // to clear.
    Ui().QueuePointerUp(0, start);
    RunFrames(1);
    EXPECT_NEAR(Snapshot()["input"]["joystick"][1].get<double>(), 0.6, 1e-6);

    RestartIsland();
    ASSERT_TRUE(InputManager::instance);
    // Exactly one of each shows that the old scene's managers are gone and not merely replaced as
    // the instance.
    EXPECT_EQ(FindAll<InputManager>().size(), 1u);
    EXPECT_EQ(FindAll<CameraManager>().size(), 1u);
    EXPECT_EQ(Snapshot()["input"]["joystick"], json({0, 0}));
    Ui().QueuePointerDown(0, start);
    RunFrames(1);
    Ui().QueuePointerMove(0, start + Vector2{-30, 0});
    RunPhysicsSteps(2);
    // -30 / 100 = -0.3, measured from the new press alone, with the same pointer id working again
    // after the restart.
    EXPECT_NEAR(Snapshot()["input"]["joystick"][0].get<double>(), -0.3, 1e-6);
}

// Input samples first in every physics step, so the step that first reads the finger already moves the
// character with it, although the character was built before the input area. Frames of one physics
// step each make a frame and a step the same thing.
TEST_F(InputScenarioTest, TheStepThatFirstReadsTheJoystickMovesTheCharacter) {
    ASSERT_TRUE(StartIsland());
    constexpr float STEP = 0.02f;
    auto* pc = Player().GetSceneObject().GetComponent<PlayerController>();
    ASSERT_NE(pc, nullptr);
    ASSERT_NE(pc->body(), nullptr);
    const Vector2 start = OpenGround();
    Ui().QueuePointerDown(0, start);
    // Queued together with the press, before any frame runs, so the joystick and the character
    // both start from rest inside the loop.
    Ui().QueuePointerMove(0, start + Vector2{150, 0});
    // -1 stands for "not seen yet"; each is set once, to the first frame in which its condition
    // holds.
    int joystickFrame = -1, velocityFrame = -1;
    for (int frame = 0; frame < 10 && (joystickFrame < 0 || velocityFrame < 0); ++frame) {
        RunFrames(1, STEP);
        if (joystickFrame < 0 && InputManager::instance->LastJoystick().x > 0) joystickFrame = frame;
        if (velocityFrame < 0 && pc->body()->Velocity().x > 0.1f) velocityFrame = frame;
    }
    // Needed before the comparison: if neither ever moved, both would still be -1 and count as
    // equal.
    ASSERT_GE(joystickFrame, 0) << "the drag reached the joystick";
    // Were the character to run before the input is sampled, it would act on the previous step's
    // vector and its frame would be one later.
    EXPECT_EQ(velocityFrame, joystickFrame) << "the character runs in the step that read the joystick";
}

} // namespace
