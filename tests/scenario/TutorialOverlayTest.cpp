// The tutorial's hint overlay in the real island scene: where it lies in the interface, the tap hint
// as the tutorial steps use it, and the overlay never standing between the finger and the game.
#include "tests/support/GameFixture.h"

#include "game/input/CameraManager.h"
#include "game/tutorial/TutorialPanel.h"
#include "game/ui/GamePanel.h"
#include "game/ui/UIManager.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

#include <cmath>

namespace {

using OrvoTemplate::UIManager;
using platform::Vector2;

// Each test starts the island with the tutorial already marked as done, then drives the overlay
// directly through its start and end calls. Positions are compared in canvas units, and only the
// touch test converts them to screen pixels.
class TutorialOverlayTest : public testing_support::GameFixture {
protected:
    // The base goes first because it provides the store, and the value has to be in the store
    // before the island starts. The assertions at the end let the helpers below follow their
    // pointers without checks of their own.
    void SetUp() override {
        GameFixture::SetUp();
        store->SetInt("tutorial", 1); // the overlay alone, without the first run's chain driving it
        ASSERT_TRUE(StartIsland());
        ASSERT_TRUE(UIManager::instance && UIManager::instance->tutorialPanel)
            << "the HUD carries the overlay";
    }
    void TearDown() override {
        // The time scale is global, so a pause left behind by one test would freeze the next.
        platform::Time::SetTimeScale(1);
        GameFixture::TearDown();
    }
    TutorialPanel& Overlay() const { return *UIManager::instance->tutorialPanel; }
    platform::RectTransform& RestartButton() const {
        return *UIManager::instance->gamePanel->restartButtonRect;
    }
    Vector2 HandPoint() const { return Overlay().hand->GetRectTransform()->WorldPosition(); }
    const platform::Canvas& Canvas() const { return *UIManager::instance->GetComponent<platform::Canvas>(); }
};

TEST_F(TutorialOverlayTest, TheOverlayLiesOnTopOfTheInterfaceAndStartsInvisible) {
    const platform::Transform& canvas = UIManager::instance->GetTransform();
    EXPECT_EQ(canvas.GetChild(canvas.ChildCount() - 1), &Overlay().GetTransform()) << "drawn last";
    EXPECT_FLOAT_EQ(Overlay().group()->alpha, 0);
    ASSERT_TRUE(Overlay().hand->sprite);
    EXPECT_EQ(Overlay().hand->sprite->name, "hand");
}

TEST_F(TutorialOverlayTest, ATapHintPointsAtAButtonAndKeepsPulsingWhileThePlayIsPaused) {
    Overlay().StartTutorialTap(RestartButton(), "Restart here");
    // No frame has run since the call, so the hand must be placed at once and not on the next
    // update.
    EXPECT_EQ(HandPoint(), RestartButton().WorldRect().Center()) << "on the button's middle";
    // The rendered text is in capitals although the hint was passed in mixed case, so the
    // comparison uses what is drawn.
    EXPECT_EQ(Overlay().instruction->RenderedText(), "RESTART HERE");
    RunFrames(31);
    EXPECT_FLOAT_EQ(Overlay().group()->alpha, 1);
    EXPECT_TRUE(Overlay().IsVisible());

    // At scale 0 no scaled time passes, so any change in the hand's alpha has to come from
    // unscaled time.
    platform::Time::SetTimeScale(0);
    const float before = Overlay().hand->color.a;
    RunFrames(15);
    EXPECT_GT(std::abs(Overlay().hand->color.a - before), 0.1f) << "the hand moves on unscaled time";

    platform::Time::SetTimeScale(1);
    EXPECT_TRUE(Overlay().EndTutorial());
    RunFrames(31);
    EXPECT_FLOAT_EQ(Overlay().group()->alpha, 0);
}

TEST_F(TutorialOverlayTest, ViewportPointsUseTheMeasuredCanvas) {
    const Vector2 canvasSize = UIManager::instance->canvasSize;
    // On a canvas of size zero the expected and the actual point would both fall on the origin,
    // and the comparison would prove nothing.
    ASSERT_GT(canvasSize.x, 0);
    Overlay().StartTutorialTapViewport({0.25f, 0.75f}, "here");
    // On a canvas of 1000 by 2000, for example, the point (0.25, 0.75) lands at (250, 1500).
    EXPECT_EQ(HandPoint(), Vector2::Scale({0.25f, 0.75f}, canvasSize));
    Overlay().StartTutorialCircle(nullptr, "around", 90);
    // Without a target the circle is centred on the canvas, and the hand starts directly to the
    // right of the middle. On a canvas of 1000 by 2000 that is (500 + CIRCLE_RADIUS, 1000).
    const Vector2 startOfCircle = canvasSize * 0.5f + Vector2{TutorialPanel::CIRCLE_RADIUS, 0};
    EXPECT_EQ(HandPoint(), startOfCircle);
}

TEST_F(TutorialOverlayTest, AHintOnAWorldObjectGoesThroughTheGameCamera) {
    ASSERT_TRUE(OrvoTemplate::CameraManager::instance && OrvoTemplate::CameraManager::instance->cam);
    const platform::Camera& cam = *OrvoTemplate::CameraManager::instance->cam;
    platform::SceneObject* player = engine->GetScene().FindObject("Player");
    ASSERT_TRUE(player);
    RunFrames(30); // let the camera settle behind the player
    Overlay().StartTutorialTap(player->GetTransform(), "this is you");
    // Taken with no frame in between, so the camera and the player stand exactly where they stood
    // when the hint was placed.
    const platform::Vector3 viewport = cam.WorldToViewportPoint(player->GetTransform().Position());
    EXPECT_EQ(HandPoint(), Vector2::Scale({viewport.x, viewport.y}, UIManager::instance->canvasSize));
    EXPECT_GT(viewport.z, 0) << "the player is in front of the camera";
}

TEST_F(TutorialOverlayTest, TouchesGoThroughTheShownOverlayToWhatTheHandPointsAt) {
    Overlay().StartTutorialTap(RestartButton(), "Restart here");
    // The overlay has to be fully faded in, or the touch might pass only because nothing is shown
    // yet.
    RunFrames(31);
    const platform::Rect area = RestartButton().WorldRect();
    // The raycast takes screen pixels while WorldRect is in canvas units, hence the conversion.
    platform::Graphic* hit = platform::UISystem::Get().Raycast(Canvas().CanvasToScreen(area.Center()));
    ASSERT_TRUE(hit);
    EXPECT_EQ(&hit->GetSceneObject(), &RestartButton().GetSceneObject()) << "not the hand or the text";
}

} // namespace
