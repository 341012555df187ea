// The follow camera over real frames, and its two folding utilities.
#include "game/input/CameraManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace platform;
using OrvoTemplate::CameraManager;
using testing_support::Near;

namespace {

constexpr float FRAME = 1 / 60.0f;

// Owns a fresh engine for each test, with a player standing unrotated at (2, 0, 3). Tests add the
// camera themselves through MakeCamera, since its settings have to be in place before it starts.
class CameraManagerTest : public ::testing::Test {
protected:
    Engine engine;
    Transform* player = nullptr;
    CameraManager* manager = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        // Echo is a global log setting, so TearDown switches it back on for whatever runs next.
        Log::SetEcho(false);
        player = &SceneObject::Create("Player")->GetTransform();
        player->SetPosition({2, 0, 3});
    }
    void TearDown() override { Log::SetEcho(true); }

    // A camera at `at` whose manager is configured by `setup` before its start hook runs.
    template <class Setup> void MakeCamera(Vector3 at, Setup setup) {
        // The batch delays start-up until setup has filled in the manager. The camera component is
        // added first so that the manager can find it on its own object. Calling this again
        // repoints `manager` and `camera` to the newest pair.
        engine.GetScene().BeginBatch();
        SceneObject* object = SceneObject::Create("Main Camera");
        object->GetTransform().SetPosition(at);
        camera = object->AddComponent<Camera>();
        manager = object->AddComponent<CameraManager>();
        setup(*manager);
        engine.GetScene().EndBatch();
    }
    Transform& Cam() { return manager->GetTransform(); }
    void Frame(float dt = FRAME) { engine.RunFrame(dt); }
};

TEST_F(CameraManagerTest, ThePositionGlidesByMoveLerpSpeedTimesTheFrameTime) {
    struct Case {
        float speed;
        float dt;
        float fraction; // of the way to the goal covered in one frame
    };
    // The fraction is speed times frame time, held between 0 and 1. 30 / 60 covers half the way,
    // 120 / 60 = 2 is cut to 1 so the camera does not overshoot, and -5 * 0.1 = -0.5 becomes 0 so
    // it does not back away.
    const Case cases[] = {
        {60, 1 / 60.0f, 1},    {120, 1 / 60.0f, 1}, {5, 0.5f, 1},  {0, 1 / 60.0f, 0},
        {30, 1 / 60.0f, 0.5f}, {5, 0.02f, 0.1f},    {-5, 0.1f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " dt " << c.dt);
        const Vector3 start{0, 20, -20};
        MakeCamera(start, [&](CameraManager& m) {
            m.target = player;
            m.localOffset = {0, 12, -9};
            m.moveLerpSpeed = c.speed;
        });
        // The player is not rotated, so the local offset applies unchanged and the goal is (2, 12,
        // -6). Half-way from the start at (0, 20, -20) would be (1, 16, -13).
        const Vector3 goal = player->Position() + Vector3{0, 12, -9};
        EXPECT_TRUE(Near(manager->calculatePos(), goal));
        Frame(c.dt);
        EXPECT_TRUE(Near(Cam().Position(), start + (goal - start) * c.fraction, 1e-3f));
        // Removes this case's manager so that it does not go on running beside the next one.
        DestroyImmediate(manager);
    }
}

TEST_F(CameraManagerTest, TheLocalOffsetTurnsWithTheTargetButIgnoresItsScale) {
    MakeCamera({}, [&](CameraManager& m) {
        m.target = player;
        m.localOffset = {0, 12, -9};
        m.globalOffset = {1, 0, 0};
    });
    player->SetRotation(Quaternion::Euler(0, 90, 0)); // behind is now -x
    player->SetLocalScale({3, 3, 3});
    // The quarter turn takes the local (0, 12, -9) to (-9, 12, 0), while the global offset stays
    // along world x. The sum is (-6, 12, 3); a scaled offset would have been three times as long.
    EXPECT_TRUE(Near(manager->calculatePos(), Vector3{2, 0, 3} + Vector3{1, 0, 0} + Vector3{-9, 12, 0}));
}

TEST_F(CameraManagerTest, ExtraDistancePushesTheGoalAwayFromTheTarget) {
    struct Case {
        float extra;
        Vector3 expected;
    };
    // Plain goal: the player + (0, 3, -4), 5 units away.
    const Case cases[] = {{5, {2, 6, -5}}, {0, {2, 3, -1}}, {-2, {2, 3, -1}}};
    // The direction from player to goal is (0, 0.6, -0.8), so an extra 5 adds another (0, 3, -4)
    // and gives (2, 6, -5). A negative extra acts like 0 and does not pull the goal closer.
    for (const Case& c : cases) {
        MakeCamera({}, [&](CameraManager& m) {
            m.target = player;
            m.globalOffset = {0, 3, -4};
            m.extraDistance = c.extra;
        });
        EXPECT_TRUE(Near(manager->calculatePos(), c.expected));
        DestroyImmediate(manager);
    }
    MakeCamera({}, [&](CameraManager& m) {
        m.target = player;
        m.extraDistance = 5;
    });
    EXPECT_TRUE(Near(manager->calculatePos(), player->Position())); // no offset: no direction to push along
}

TEST_F(CameraManagerTest, WithoutTargetsThePlacementIsLeftAlone) {
    const Quaternion turned = Quaternion::Euler(20, 30, 0);
    // Speeds of 100 would cover the whole way in a single frame, so any made-up goal would show at
    // once. The reset at start must cope without a target as well.
    MakeCamera({1, 2, 3}, [&](CameraManager& m) {
        m.moveLerpSpeed = 100;
        m.lookLerpSpeed = 100;
        m.resetAtStart = true;
    });
    Cam().SetRotation(turned);
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_TRUE(Near(Cam().Position(), {1, 2, 3}));
    EXPECT_TRUE(Cam().Rotation() == turned);

    // A target that dies leaves the camera where it got to.
    manager->target = player;
    Frame();
    const Vector3 reached = Cam().Position();
    // The manager's target is not cleared here, so the camera itself has to notice that the object
    // is gone.
    Destroy(&player->GetSceneObject());
    Frame();
    Frame();
    EXPECT_TRUE(Near(Cam().Position(), reached));
}

TEST_F(CameraManagerTest, TheRotationTurnsTowardsTheLookPointFromTheNewPosition) {
    MakeCamera({0, 20, -20}, [&](CameraManager& m) {
        m.target = player;
        m.localOffset = {0, 12, -9};
        m.moveLerpSpeed = 60;
        m.lookTarget = player;
        m.lookGlobalOffset = {0, 1, 0};
        m.lookLerpSpeed = 60;
    });
    Frame();
    // Both snap: the camera sits at the goal and looks from there at the point above the player.
    const Vector3 position = player->Position() + Vector3{0, 12, -9};
    EXPECT_TRUE(Near(Cam().Position(), position));
    // Measured from the new position, so the direction is (0, -11, 9) before normalising. Turning
    // before moving would aim from (0, 20, -20) and miss this.
    const Vector3 expectedForward = (player->Position() + Vector3{0, 1, 0} - position).Normalized();
    EXPECT_TRUE(Near(Cam().Forward(), expectedForward));

    // Half-way smoothing covers part of the turn.
    manager->lookLerpSpeed = 15; // a quarter per frame
    const Quaternion before = Cam().Rotation();
    player->SetPosition({12, 0, 3});
    // Freezes the camera where it is, so `position` still holds and only the rotation changes
    // while the player jumps ten units sideways.
    manager->moveLerpSpeed = 0;
    Frame();
    const Quaternion goal = Quaternion::LookRotation(player->Position() + Vector3{0, 1, 0} - position);
    // The tolerance is wide because a straight-line blend does not cover exactly a quarter of the
    // angle in a quarter step. The component check below is the strict one.
    EXPECT_NEAR(Quaternion::Angle(before, Cam().Rotation()), Quaternion::Angle(before, goal) * 0.25f, 2.0f);
    // A normalised straight-line blend of the two rotations, not a constant-speed turn.
    auto apart = [](Quaternion a, Quaternion b) {
        // A quaternion and its negative describe the same rotation, so one is flipped into the
        // other's half before the components are compared.
        if (Quaternion::Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
        return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z), std::abs(a.w - b.w)});
    };
    const Quaternion blended = Quaternion::Lerp(before, goal, 0.25f);
    EXPECT_LT(apart(Cam().Rotation(), blended), 1e-5f);
    // Guards the check above: a constant-speed turn must differ from the blend by far more than
    // the 1e-5 allowed there, or the test could not tell which one was used.
    EXPECT_GT(apart(Quaternion::Slerp(before, goal, 0.25f), blended), 2e-4f)
        << "the turn is wide enough to tell the two blends apart";
}

TEST_F(CameraManagerTest, ResetAtStartPlacesTheCameraBeforeTheFirstFrame) {
    MakeCamera({50, 50, 50}, [&](CameraManager& m) {
        m.target = player;
        m.localOffset = {0, 12, -9};
        m.moveLerpSpeed = 0; // would never get there by gliding
        m.lookTarget = player;
        m.resetAtStart = true;
    });
    Frame();
    // With a move speed of 0 only the reset can have brought the camera from (50, 50, 50) to the
    // player plus the offset.
    EXPECT_TRUE(Near(Cam().Position(), {2, 12, -6}));
    // The look offset is left unset, so the view runs straight back along the local offset, from
    // (0, 12, -9) to the player.
    EXPECT_TRUE(Near(Cam().Forward(), Vector3{0, -12, 9}.Normalized()));
}

TEST_F(CameraManagerTest, TheFirstLiveManagerIsTheInstanceAndEachTakesItsOwnCamera) {
    Camera* stranger = SceneObject::Create("Other")->AddComponent<Camera>();
    // Assigned before start-up, so the manager has the chance to replace it with the camera on its
    // own object.
    MakeCamera({}, [&](CameraManager& m) { m.cam = stranger; });
    EXPECT_EQ(CameraManager::instance.Get(), manager);
    EXPECT_EQ(manager->cam.Get(), camera) << "the authored camera is replaced by its own";

    CameraManager* second = stranger->GetSceneObject().AddComponent<CameraManager>();
    EXPECT_EQ(CameraManager::instance.Get(), manager);
    // The second manager sits on the other camera's object and takes that camera, without
    // displacing the first as the instance.
    EXPECT_EQ(second->cam.Get(), stranger);
}

// --- folding points in front of the camera ------------------------------------------------------------

class FoldingTest : public CameraManagerTest {
protected:
    void SetUp() override {
        // The base set-up comes first because it silences the log and creates the player before
        // the camera is made.
        CameraManagerTest::SetUp();
        // Turned so that a sign slip in either axis shows.
        MakeCamera({1, 2, 3}, [](CameraManager&) {});
        Cam().SetRotation(Quaternion::Euler(10, 70, 0));
    }
    // Gives a world point by its distance along the view, negative meaning behind the camera, plus
    // a shift to the right and up. The z of `sideways` is ignored.
    Vector3 Along(float distance, Vector3 sideways = {}) {
        return Cam().Position() + Cam().Forward() * distance + Cam().Right() * sideways.x +
               Cam().Up() * sideways.y;
    }
};

TEST_F(FoldingTest, CalculateWorldPositionBringsAPointBehindToJustInFront) {
    // A depth of -4 comes out as 0.04 in front. Only the depth changes, and points at or in front
    // of the camera plane are returned untouched.
    EXPECT_TRUE(Near(manager->CalculateWorldPosition(Along(-4), *camera), Along(0.04f)));
    // The sideways offset stays.
    EXPECT_TRUE(Near(manager->CalculateWorldPosition(Along(-4, {3, -1}), *camera), Along(0.04f, {3, -1})));
    EXPECT_TRUE(Near(manager->CalculateWorldPosition(Along(6, {2, 0}), *camera), Along(6, {2, 0})));
    // A point in the camera plane stays.
    EXPECT_TRUE(Near(manager->CalculateWorldPosition(Along(0, {2, 0}), *camera), Along(0, {2, 0})));
}

TEST_F(FoldingTest, GetFrontVectorMirrorsAPointBehindThroughTheCameraPlane) {
    // Here the depth just changes sign, from -4 to 4, so the point keeps its distance from the
    // plane instead of landing close to it.
    EXPECT_TRUE(Near(CameraManager::GetFrontVector(Along(-4), *camera), Along(4)));
    EXPECT_TRUE(Near(CameraManager::GetFrontVector(Along(-4, {3, -1}), *camera), Along(4, {3, -1})));
    EXPECT_TRUE(Near(CameraManager::GetFrontVector(Along(6, {2, 1}), *camera), Along(6, {2, 1})));
    EXPECT_TRUE(Near(CameraManager::GetFrontVector(Along(0, {2, 0}), *camera), Along(0, {2, 0})));
}

} // namespace
