// The character's movement, health and building calls, played through the input area with real
// pointer events (or the input manager's own events where a test needs exact physics steps).
#include "tests/game/player/PlayerScene.h"

#include "platform/core/Log.h"
#include "platform/math/Mathf.h"

#include <gtest/gtest.h>

namespace {

using namespace player_scene;
using platform::HapticTypes;
using testing_support::Near;

// Drives the character by whole gestures or by single physics steps and checks speed, heading,
// health, journal entries and animator states against worked-out numbers. A test calls Build
// before it uses the handles that Build fills. Pointer helpers play one frame per call, while
// tests that count steps raise the input manager's events directly and advance with
// RunPhysicsSteps. Loops over cases call NewEngine before Build, so that a death or a held finger
// in one case can't reach the next.
class PlayerMovementTest : public PlayerScene {};

// --- movement ----------------------------------------------------------------------------------------

TEST_F(PlayerMovementTest, FullDeflectionReachesFullSpeedInFourStepsAndReleaseStopsInAsMany) {
    Build();
    ASSERT_TRUE(pc->canMove);
    // Raised directly, so no pointer frame adds a physics step of its own and the list above lines
    // up step by step.
    input->onJoystick.Invoke({1, 0});
    // 70 u/s² closes 1.4 u/s per 0.02 s step: 5 / 70 ≈ 0.071 s, so the fourth step arrives.
    const float rising[] = {1.4f, 2.8f, 4.2f, 5.0f, 5.0f};
    for (float expected : rising) {
        RunPhysicsSteps(1);
        EXPECT_NEAR(pc->velocity.x, expected, 1e-4f);
        EXPECT_NEAR(pc->velocity.z, 0, 1e-4f);
    }
    EXPECT_NEAR(body->Velocity().x, 5, 0.1f) << "the body carries what the step integrated";

    input->onUp.Invoke(); // the finger lifts: no goal
    // Braking uses the same 1.4 per step: 5 falls to 3.6, 2.2 and 0.8, and the fourth step ends at
    // 0 because less than 1.4 remains. The second 0 shows that the speed doesn't swing into
    // reverse.
    const float falling[] = {3.6f, 2.2f, 0.8f, 0, 0};
    for (float expected : falling) {
        RunPhysicsSteps(1);
        EXPECT_NEAR(pc->velocity.x, expected, 0.1f);
    }
    EXPECT_LT(Flat(body->Velocity()).Magnitude(), 0.05f);
    EXPECT_LT(pc->velocity.y, 0) << "the step's own gravity presses the character down";
    EXPECT_NEAR(Position().y, 0, 0.05f) << "and the ground holds it";
}

TEST_F(PlayerMovementTest, AfterRunningIntoAWallTurningBackStartsFromStandstill) {
    Build();
    SceneObject* wall = SceneObject::Create("Wall");
    wall->GetTransform().SetPosition({2.5f, 1, 0});
    // The near face is at 2.5 - 0.5 = 2.0, so a capsule of radius 0.5 comes to rest with its
    // centre at x = 1.5.
    wall->AddComponent<BoxCollider>()->SetSize({1, 2, 4});
    input->onJoystick.Invoke({1, 0});
    RunPhysicsSteps(50);
    EXPECT_NEAR(Position().x, 1.5f, 0.05f) << "held by the wall";

    input->onJoystick.Invoke({-1, 0});
    // Four steps are enough only from rest. Had the blocked character kept its 5 u/s, it would be
    // at 5 - 4 * 1.4 = -0.6 here.
    RunPhysicsSteps(4);
    EXPECT_NEAR(pc->velocity.x, -5, 0.2f) << "full speed the other way as from rest, not from 5 u/s";
}

TEST_F(PlayerMovementTest, DraggingRunsTheCharacterThatWayFacingIt) {
    struct Case {
        Vector2 drag;   // pixels from the press point
        Vector3 facing; // world direction
    };
    // The third drag is still a full deflection, as 0.6 and 0.8 are the sides of a unit vector.
    // Pixels up the screen become world +z.
    const Case cases[] = {
        {{FULL, 0}, {1, 0, 0}},
        {{0, FULL}, {0, 0, 1}},
        {{-FULL * 0.6f, -FULL * 0.8f}, {-0.6f, 0, -0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drag " << c.drag);
        NewEngine();
        Build();
        Down();
        MoveFinger(PRESS + c.drag);
        Frames(50); // one second
        const Vector3 moved = Flat(Position());
        EXPECT_TRUE(Near(moved.Normalized(), c.facing, 0.02f));
        // The run-up takes four steps, 0.08 s, at about half of full speed on average, so it costs
        // 0.2 of the 5 units.
        EXPECT_NEAR(moved.Magnitude(), 5 - 0.08f * 5 / 2, 0.3f) << "5 u/s after the short run-up";
        EXPECT_TRUE(Near(Forward(), c.facing, 0.02f)) << "the character turns at once";
        EXPECT_TRUE(animator->GetBool("Run"));
        EXPECT_EQ(animator->CurrentStateName(), "Run");
        EXPECT_GT(animator->GetFloat("MoveY"), 0.6f) << "running straight ahead in its own axes";
        EXPECT_NEAR(animator->GetFloat("MoveX"), 0, 0.05f);
        Up(PRESS + c.drag);
        Frames(60);
        EXPECT_FALSE(animator->GetBool("Run"));
        EXPECT_EQ(animator->CurrentStateName(), "Idle");
        EXPECT_LT(animator->GetFloat("MoveY"), 0.1f) << "the blend eases back toward standing";
    }
}

TEST_F(PlayerMovementTest, WhileAimingTheJoystickMovesTheCharacterWithoutTurningIt) {
    // The gun is chosen before Build, because Build already plays the frame by which the start
    // hooks have run.
    Prefs::SetString(PlayerController::LEFT_GUN, "pistol");
    Build();
    Transform& enemy = AddEnemy({0, 0, 30}); // far ahead, along the way the character faces
    pc->OnEnemyEntered(enemy);
    Frame();
    ASSERT_TRUE(pc->aimMode);

    input->onJoystick.Invoke({1, 0});
    RunPhysicsSteps(25);
    EXPECT_GT(Position().x, 1.5f) << "it still runs to the right";
    // At 5 u/s, 25 steps carry the character about 2.4 units to the right, which turns the line to
    // the enemy by atan(2.4 / 30), about 4.5 degrees. Merely holding the first heading would
    // therefore miss the 3 degree limit.
    EXPECT_LT(Vector3::Angle(Forward(), Flat(enemy.Position() - Position())), 3.0f)
        << "but keeps facing its target";

    pc->OnEnemyExited(enemy);
    RunPhysicsSteps(2);
    EXPECT_FALSE(pc->aimMode);
    EXPECT_TRUE(Near(Forward(), {1, 0, 0}, 1e-3f)) << "without targets the joystick turns it again";
}

TEST_F(PlayerMovementTest, HealthBarFacesTheCamera) {
    Build();
    Frame();
    const Vector3 toCamera = (camera->Position() - healthbar->Position()).Normalized();
    EXPECT_TRUE(Near(healthbar->Forward(), toCamera, 1e-3f));
    camera->SetPosition({10, 5, 0});
    Frame();
    EXPECT_TRUE(Near(healthbar->Forward(), (camera->Position() - healthbar->Position()).Normalized(), 1e-3f));
}

// --- health and death --------------------------------------------------------------------------------

TEST_F(PlayerMovementTest, TwentyHitsOfFiveKillOnTheTwentiethAndLaterHitsChangeNothing) {
    Build();
    EXPECT_EQ(pc->health, PlayerController::MAX_HEALTH);
    EXPECT_TRUE(Near(healthPivot->LocalScale(), {1, 1, 0}));
    for (int hit = 1; hit <= 19; ++hit) {
        pc->Damage(5);
        ASSERT_TRUE(pc->canMove) << "hit " << hit;
    }
    EXPECT_FLOAT_EQ(pc->health, 5);
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(body->IsKinematic());

    pc->Damage(5);
    EXPECT_FLOAT_EQ(pc->health, 0);
    EXPECT_FALSE(pc->canMove);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_EQ(journal, std::vector<std::string>{"end fail"}) << "the death ends the run";
    Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Die");

    // A hit that leaves some health gives a medium pulse, and the fatal one gives a heavy pulse
    // alone, not both.
    std::vector<HapticTypes> expected(19, HapticTypes::Medium);
    expected.push_back(HapticTypes::Heavy);
    EXPECT_EQ(vibration->pulses, expected);

    // A hit after death must add neither a pulse nor a second end of the run.
    pc->Damage(5);
    EXPECT_FLOAT_EQ(pc->health, 0);
    EXPECT_EQ(vibration->pulses.size(), 20u);
    EXPECT_EQ(journal.size(), 1u);

    // A dead character takes no input.
    const Vector3 at = Position();
    Down();
    MoveFinger(PRESS + Vector2{FULL, 0});
    Frames(20);
    EXPECT_TRUE(Near(Position(), at, 1e-3f));
}

TEST_F(PlayerMovementTest, HealthFillShowsTheShareOfHealthLeft) {
    struct Case {
        float damage;
        Vector3 scale;
    };
    // 100 - 62.5 leaves 37.5, a share of 0.375 in x. Damage of 105 is held at 0, as a negative
    // scale would mirror the fill.
    const Case cases[] = {{62.5f, {0.375f, 1, 0}}, {105, {0, 1, 0}}, {0, {1, 1, 0}}, {100, {0, 1, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "damage " << c.damage);
        NewEngine();
        Build();
        pc->Damage(c.damage);
        EXPECT_TRUE(Near(healthPivot->LocalScale(), c.scale));
    }
}

TEST_F(PlayerMovementTest, DamageIsIgnoredWhileTheCharacterIsStopped) {
    Build();
    pc->SetMoveState(false); // the shop is open
    pc->Damage(50);
    EXPECT_EQ(pc->health, 100);
    EXPECT_TRUE(vibration->pulses.empty());
    pc->SetMoveState(true);
    // The same hit again: 50 left shows that the first one was dropped and not stored up, which
    // would have given 0.
    pc->Damage(50);
    EXPECT_EQ(pc->health, 50);
}

TEST_F(PlayerMovementTest, VibrationFollowsTheSavedSetting) {
    Build();
    data->vibration = false;
    pc->Damage(5);
    // This takes the remaining 95, so both an ordinary and a fatal hit have had the chance to
    // pulse; the canMove check shows that the death itself still went through.
    pc->Damage(100);
    EXPECT_TRUE(vibration->pulses.empty());
    EXPECT_FALSE(pc->canMove);
}

TEST_F(PlayerMovementTest, TheEndOfTheRunStopsTheCharacterWhateverItsOutcome) {
    for (bool success : {true, false}) {
        SCOPED_TRACE(success ? "success" : "fail");
        NewEngine();
        journal.clear();
        Build();
        Down();
        MoveFinger(PRESS + Vector2{FULL, 0});
        Frames(10);
        ASSERT_GT(Position().x, 0.2f);
        // Raised while the finger is still down, and the velocity is checked before another frame
        // runs, so the stop has to happen within this call.
        level->endGameEvent.Invoke(success);
        EXPECT_FALSE(pc->canMove);
        EXPECT_TRUE(Near(body->Velocity(), Vector3::Zero()));
        const float x = Position().x;
        Frames(20);
        EXPECT_NEAR(Position().x, x, 0.02f) << "the held finger moves it no more";
        EXPECT_EQ(pc->health, 100) << "stopped, not dead";
    }
}

// --- buildings ---------------------------------------------------------------------------------------

TEST_F(PlayerMovementTest, ATapTellsBuildingsInReachThePlayerLeftThenArrived) {
    Build();
    AddBuilding("Near", {1.2f, 0.5f, 0});     // surface 0.7 away
    // Added second but nearer, so the order in the journal has to come from distance and not from
    // creation.
    AddBuilding("Nearer", {0, 0.5f, -1.15f}); // surface 0.65 away
    AddBuilding("Far", {0, 0.5f, 1.5f});      // surface 1.0 away: out of reach
    Frame();
    Tap();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"Nearer exited", "Near exited", "Nearer entered", "Near entered"}))
        << "both in reach, nearest first; the far one hears nothing";
}

TEST_F(PlayerMovementTest, StoppingWalksAwayFromOneBuildingAndArrivesAtTheNext) {
    Build();
    AddBuilding("Pad", {4, 0.5f, 0}, false, true);
    Frame();
    Down();
    MoveFinger(PRESS + Vector2{FULL, 0});
    EXPECT_EQ(journal, std::vector<std::string>{}) << "nothing in reach where the finger went down";
    // At x = 2.9 the pad's face at 3.5 is 0.6 away, within reach. The cap of 200 frames, 4 s, ends
    // the loop if the character gets stuck.
    for (int i = 0; i < 200 && Position().x < 2.9f; ++i)
        Frame();
    Up(PRESS + Vector2{FULL, 0});
    Frames(5);
    EXPECT_EQ(journal, std::vector<std::string>{"Pad entered"});
    EXPECT_LT(Flat(body->Velocity()).Magnitude(), 0.1f) << "the lifted finger leaves no goal";
    Down();
    EXPECT_EQ(journal, (std::vector<std::string>{"Pad entered", "Pad exited"}));
}

TEST_F(PlayerMovementTest, ABuildingThatStopsThePlayerOnArrivalKeepsItStopped) {
    Build();
    AddBuilding("Shop", {1.2f, 0.5f, 0}, true);
    // Its surface is 0.75 away against the shop's 0.7, so the shop stops the player first and this
    // one must still be told.
    AddBuilding("Other", {-1.25f, 0.5f, 0});
    Frame();
    Tap();
    EXPECT_FALSE(pc->canMove);
    EXPECT_EQ(journal.back(), "Other entered") << "the walk over the buildings finishes";
    journal.clear();
    const Vector3 at = Position();
    Down();
    MoveFinger(PRESS + Vector2{FULL, 0});
    Frames(20);
    Up(PRESS + Vector2{FULL, 0});
    EXPECT_TRUE(journal.empty()) << "input is off: no building hears the finger";
    EXPECT_TRUE(Near(Position(), at, 1e-2f));

    pc->SetMoveState(true); // the shop closes
    Down();
    // The way along z is free: the side faces of the two boxes are 0.7 and 0.75 from the axis, and
    // the capsule needs 0.5.
    MoveFinger(PRESS + Vector2{0, FULL});
    Frames(20);
    EXPECT_GT(Position().z, at.z + 1);
}

// --- chopping ----------------------------------------------------------------------------------------

TEST_F(PlayerMovementTest, ChoppingTurnsToTheTreeSwingsTheAxeAndEachSwingIsOneBuildingEvent) {
    Prefs::SetString(PlayerController::LEFT_GUN, "pistol");
    Prefs::SetString(PlayerController::RIGHT_GUN, "mac");
    Build();
    int swings = 0;
    int* counter = &swings;
    pc->onBuildingEvent.Add([counter] { ++*counter; });
    Transform& enemy = AddEnemy({0, 0, -5});
    pc->OnEnemyEntered(enemy);
    Frame();
    ASSERT_TRUE(pc->aimMode);
    CountingGun* pistol = Gun(*leftHand, "pistol");
    const int firedBefore = pistol->fires;

    // From the origin the offset is (-3, 7, 0); without its height it points along -x.
    pc->TreeBuilding({-3, 7, 0});
    EXPECT_TRUE(Near(Forward(), {-1, 0, 0}, 1e-4f)) << "level with the tree, whatever its height";
    EXPECT_EQ(rightHand->CurrentName(), "axe");
    EXPECT_EQ(leftHand->CurrentName(), "");
    EXPECT_FALSE(Gun(*leftHand, "pistol")->GetSceneObject().ActiveSelf());

    Frames(50); // the chop clip lasts 0.5 s: two swings
    EXPECT_EQ(animator->CurrentStateName(), "Chop");
    EXPECT_EQ(swings, 2);
    EXPECT_FALSE(pc->aimMode) << "no gun in hand: no aiming";
    EXPECT_EQ(pistol->fires, firedBefore);

    // The enemy never left, so aiming has to come back without another OnEnemyEntered.
    pc->ExitBuilding();
    Frame();
    EXPECT_EQ(animator->CurrentStateName(), "Idle");
    EXPECT_EQ(leftHand->CurrentName(), "pistol");
    EXPECT_EQ(rightHand->CurrentName(), "mac");
    // Half a second is one more pass of the chop clip, so a third swing would show if the chopping
    // went on.
    Frames(25);
    EXPECT_EQ(swings, 2);
    EXPECT_TRUE(pc->aimMode);
    EXPECT_GT(pistol->fires, firedBefore);
}

} // namespace
