// Rigid bodies on the real Bullet world, played through frames.
#include "platform/physics/Rigidbody.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace platform;
using testing_support::Near;

namespace {

constexpr float FRAME = 1 / 60.0f;

class Bodies : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();

    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine->RunFrame(FRAME);
    }
    // A 20 × 1 × 20 slab whose top is at y = 0.
    static BoxCollider* Ground() {
        SceneObject* object = SceneObject::Create("Ground");
        object->GetTransform().SetPosition({0, -0.5f, 0});
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize({20, 1, 20});
        return box;
    }
    static Rigidbody* Ball(const char* name, Vector3 position, float radius = 0.5f) {
        SceneObject* object = SceneObject::Create(name);
        object->GetTransform().SetPosition(position);
        object->AddComponent<SphereCollider>()->SetRadius(radius);
        return object->AddComponent<Rigidbody>();
    }
    static Rigidbody* Crate(const char* name, Vector3 position, Vector3 size = Vector3::One()) {
        SceneObject* object = SceneObject::Create(name);
        object->GetTransform().SetPosition(position);
        object->AddComponent<BoxCollider>()->SetSize(size);
        return object->AddComponent<Rigidbody>();
    }
    static Vector3 PositionOf(const Component* c) { return c->GetTransform().Position(); }
};

TEST_F(Bodies, ABallDroppedOnTheGroundComesToRestOnIt) {
    Ground();
    Rigidbody* ball = Ball("Ball", {0, 3, 0});

    Frames(20);
    const float falling = PositionOf(ball).y;
    EXPECT_LT(falling, 3 - 0.5f * 9.81f * 0.3f * 0.3f) << "gravity pulls it down";
    EXPECT_LT(ball->Velocity().y, -1);

    Frames(240);
    EXPECT_NEAR(PositionOf(ball).y, 0.5f, 0.03f) << "resting on the ground's top, not in it";
    EXPECT_NEAR(PositionOf(ball).x, 0, 0.01f);
    EXPECT_LT(ball->Velocity().Magnitude(), 0.05f);
    EXPECT_TRUE(ball->IsSleeping());
    // The queries see it where the player does.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3{0, 5, 0}, Vector3::Down(), 10, LayerMask::EVERYTHING, hit));
    EXPECT_EQ(hit.transform.Get(), &ball->GetTransform());
    EXPECT_NEAR(hit.point.y, 1, 0.04f);
}

TEST_F(Bodies, KinematicBodyMovedByItsTransformPushesADynamicOne) {
    Ground();
    Rigidbody* crate = Crate("Crate", {0, 0.5f, 0});
    Rigidbody* pusher = Crate("Pusher", {-2, 0.5f, 0}, {1, 1, 2});
    pusher->SetKinematic(true);
    Frames(30);
    EXPECT_NEAR(PositionOf(crate).x, 0, 0.01f);
    EXPECT_NEAR(PositionOf(pusher).y, 0.5f, 1e-4f) << "gravity does not move a kinematic body";

    for (int i = 1; i <= 120; ++i) { // 2 m/s for 2 s
        pusher->GetTransform().SetPosition({-2 + 4.0f * i / 120, 0.5f, 0});
        Frames(1);
    }
    EXPECT_NEAR(PositionOf(pusher).x, 2, 1e-4f) << "the world never moves a kinematic body";
    EXPECT_GT(PositionOf(crate).x, 2.8f) << "pushed ahead of the pusher's front face";
    EXPECT_NEAR(PositionOf(crate).z, 0, 0.2f);
}

// A kinematic body turned and moved by its transform every frame, its one shape off its origin: the
// shape follows the turn at once, for queries made straight after the move as for those after a step.
TEST_F(Bodies, AKinematicBodysOffsetShapeTurnsWithItsTransform) {
    struct Case {
        const char* name;
        float scale;
    };
    for (const Case& c : {Case{"unscaled", 1}, Case{"scaled", 2}}) {
        SCOPED_TRACE(c.name);
        engine.reset();
        engine = std::make_unique<Engine>();
        SceneObject* object = SceneObject::Create("Arm");
        object->GetTransform().SetLocalScale(Vector3::One() * c.scale);
        auto* ball = object->AddComponent<SphereCollider>();
        ball->SetRadius(0.25f);
        ball->SetCenter({1, 0, 0});
        object->AddComponent<Rigidbody>()->SetKinematic(true);
        std::vector<Collider*> found;
        for (int i = 0; i <= 8; ++i) {
            const Vector3 at{0.5f * static_cast<float>(i), 1, 0};
            const Quaternion turn = Quaternion::Euler(0, 45.0f * static_cast<float>(i), 0);
            object->GetTransform().SetPositionAndRotation(at, turn);
            const Vector3 shape = at + turn * Vector3{c.scale, 0, 0};
            SCOPED_TRACE(i);
            EXPECT_EQ(Physics::OverlapSphere(shape, 0.05f, LayerMask::EVERYTHING, found), 1)
                << "before a step";
            Frames(1);
            EXPECT_EQ(Physics::OverlapSphere(shape, 0.05f, LayerMask::EVERYTHING, found), 1) << "after one";
            EXPECT_EQ(Physics::OverlapSphere(at - turn * Vector3{c.scale, 0, 0}, 0.05f, LayerMask::EVERYTHING,
                                             found),
                      0)
                << "not on the far side";
        }
    }
}

// A body rising out of the ground while it grows, as a spawned enemy does: its shape keeps the size of
// its transform's scale (its own or a parent's), frame by frame and after it stops growing.
TEST_F(Bodies, ABodyGrowsWithItsTransformsScaleWhileItMoves) {
    struct Case {
        const char* name;
        bool kinematic;
        bool scaleParent;
    };
    for (const Case& c :
         {Case{"kinematic, own scale", true, false}, Case{"kinematic, parent's scale", true, true},
          Case{"dynamic, own scale", false, false}}) {
        SCOPED_TRACE(c.name);
        engine.reset();
        engine = std::make_unique<Engine>();
        SceneObject* holder = SceneObject::Create("Portal");
        SceneObject* object = SceneObject::Create("Riser", &holder->GetTransform());
        object->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
        Rigidbody* body = object->AddComponent<Rigidbody>();
        body->SetKinematic(c.kinematic);
        body->SetUseGravity(false);
        Transform& scaled = c.scaleParent ? holder->GetTransform() : object->GetTransform();
        std::vector<Collider*> found;
        for (int i = 0; i <= 20; ++i) {
            SCOPED_TRACE(i);
            const float scale = i < 10 ? 0.2f + 0.2f * static_cast<float>(i) : 2.0f;
            const float x = 0.1f * static_cast<float>(i);
            scaled.SetLocalScale(Vector3::One() * scale);
            object->GetTransform().SetPosition({x, 3, 0});
            Frames(1);
            const float half = 0.5f * scale;
            EXPECT_EQ(Physics::OverlapSphere({x + half - 0.05f, 3, 0}, 0.02f, LayerMask::EVERYTHING, found),
                      1)
                << "inside its scaled face";
            EXPECT_EQ(Physics::OverlapSphere({x + half + 0.08f, 3, 0}, 0.02f, LayerMask::EVERYTHING, found),
                      0)
                << "outside it";
        }
    }
}

// A kinematic body moved every frame, with its collider's centre, its collider's size and then its
// kind changed in a frame that also moves it, before or after the move: each change is taken.
TEST_F(Bodies, AMovingKinematicBodyTakesWhatChangesInTheFrameOfAMove) {
    for (const bool changeFirst : {true, false}) {
        SCOPED_TRACE(changeFirst ? "changed, then moved" : "moved, then changed");
        engine.reset();
        engine = std::make_unique<Engine>();
        SceneObject* object = SceneObject::Create("Mover");
        auto* ball = object->AddComponent<SphereCollider>();
        ball->SetRadius(0.25f);
        Rigidbody* body = object->AddComponent<Rigidbody>();
        body->SetKinematic(true);
        float x = 0;
        auto step = [&](const std::function<void()>& change) {
            x += 0.1f;
            if (changeFirst) change();
            object->GetTransform().SetPosition({x, 1, 0});
            if (!changeFirst) change();
            Frames(1);
        };
        std::vector<Collider*> found;
        auto hits = [&](Vector3 at) {
            return Physics::OverlapSphere(at, 0.05f, LayerMask::EVERYTHING, found);
        };
        for (int i = 0; i < 3; ++i)
            step([] {});
        EXPECT_EQ(hits({x, 1, 0}), 1);

        step([&] { ball->SetCenter({1, 0, 0}); });
        EXPECT_EQ(hits({x + 1, 1, 0}), 1) << "the new centre";
        EXPECT_EQ(hits({x, 1, 0}), 0);

        step([&] { ball->SetRadius(0.6f); });
        EXPECT_EQ(hits({x + 1.5f, 1, 0}), 1) << "the new size";

        step([&] { body->SetKinematic(false); });
        const float from = PositionOf(body).y;
        Frames(30);
        EXPECT_LT(PositionOf(body).y, from - 1) << "a dynamic body now, it falls";
    }
}

TEST_F(Bodies, CollidersOnOrUnderABodyMoveWithItAndOthersStayStatic) {
    Ground();
    // A dumbbell: two balls under one body, 2 m apart, and a loose box under a plain object.
    SceneObject* root = SceneObject::Create("Dumbbell");
    root->GetTransform().SetPosition({0, 3, 0});
    for (float x : {-1.0f, 1.0f}) {
        SceneObject* end = SceneObject::Create("End", &root->GetTransform());
        end->GetTransform().SetLocalPosition({x, 0, 0});
        end->AddComponent<SphereCollider>()->SetRadius(0.5f);
    }
    Rigidbody* body = root->AddComponent<Rigidbody>(); // added after its colliders
    SceneObject* plain = SceneObject::Create("Shelf");
    plain->GetTransform().SetPosition({5, 2, 0});
    plain->AddComponent<BoxCollider>();

    Frames(240);
    EXPECT_NEAR(PositionOf(body).y, 0.5f, 0.03f) << "both balls hold it up";
    EXPECT_NEAR(PositionOf(body).x, 0, 0.05f);
    EXPECT_TRUE(Near(plain->GetTransform().Position(), {5, 2, 0}, 1e-6f));
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapSphere({1, 0.5f, 0}, 0.1f, LayerMask::EVERYTHING, found), 1);

    // Without the body the balls stay where they are, static.
    DestroyImmediate(body);
    const Vector3 before = root->GetTransform().Position();
    root->GetTransform().SetPosition(before + Vector3{0, 4, 0});
    Frames(60);
    EXPECT_TRUE(Near(root->GetTransform().Position(), before + Vector3{0, 4, 0}, 1e-6f));
    EXPECT_EQ(Physics::OverlapSphere({1, 4.5f, 0}, 0.1f, LayerMask::EVERYTHING, found), 1);
}

// A body whose one collider sits off its origin: the object is where the body is, the shape where
// its centre says, and what the world moves is read back as the object's placement.
TEST_F(Bodies, ABodyOfOneOffsetColliderMovesAndRestsAsItsObject) {
    Ground();
    SceneObject* object = SceneObject::Create("Walker");
    object->GetTransform().SetPosition({0, 3, 0});
    auto* capsule = object->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.5f);
    capsule->SetHeight(2);
    capsule->SetCenter({0, 1, 0}); // its feet at the object's origin
    Rigidbody* body = object->AddComponent<Rigidbody>();
    body->SetConstraints(Rigidbody::FREEZE_ROTATION_X | Rigidbody::FREEZE_ROTATION_Z);

    Frames(240);
    EXPECT_NEAR(PositionOf(body).y, 0, 0.03f) << "standing on its feet, not sunk by the offset";
    EXPECT_NEAR(PositionOf(body).x, 0, 0.01f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3{0, 5, 0}, Vector3::Down(), 10, LayerMask::EVERYTHING, hit));
    EXPECT_EQ(hit.collider.Get(), capsule);
    EXPECT_NEAR(hit.point.y, 2, 0.04f) << "its head at the top of the collider";

    // Moving the centre moves the shape, not the object: it drops onto its new feet.
    capsule->SetCenter({0, 2, 0});
    Frames(240);
    EXPECT_NEAR(PositionOf(body).y, -1, 0.03f);
    ASSERT_TRUE(Physics::Raycast(Vector3{0, 5, 0}, Vector3::Down(), 10, LayerMask::EVERYTHING, hit));
    EXPECT_NEAR(hit.point.y, 2, 0.04f);

    // Turned on its side by its transform, the shape swings round the object's origin.
    body->SetKinematic(true);
    object->GetTransform().SetPositionAndRotation({0, 5, 0}, Quaternion::Euler(0, 0, 90));
    Frames(2);
    EXPECT_TRUE(Near(PositionOf(body), {0, 5, 0}, 1e-4f)) << "the world never moves a kinematic body";
    ASSERT_TRUE(Physics::Raycast(Vector3{-2, 10, 0}, Vector3::Down(), 10, LayerMask::EVERYTHING, hit));
    EXPECT_EQ(hit.collider.Get(), capsule) << "the centre (0, 2, 0) turned to the object's -x";
    EXPECT_NEAR(hit.point.y, 5.5f, 0.04f);
}

TEST_F(Bodies, InstantChangesAddToTheVelocityAsTheirModeSays) {
    struct Case {
        const char* what;
        Rigidbody::ForceMode mode;
        float mass;
        Vector3 push;
        Vector3 expectedVelocity;
    };
    const Case cases[] = {
        {"velocity change ignores mass", Rigidbody::ForceMode::VelocityChange, 4, {2, 0, 0}, {2, 0, 0}},
        {"impulse is divided by mass", Rigidbody::ForceMode::Impulse, 4, {2, 0, 0}, {0.5f, 0, 0}},
        {"a force over one step", Rigidbody::ForceMode::Force, 2, {0, 0, 100}, {0, 0, 1}},
        {"an acceleration over one step", Rigidbody::ForceMode::Acceleration, 5, {0, 50, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rigidbody* body = Ball(c.what, {0, 10, 0});
        body->SetUseGravity(false);
        body->SetMass(c.mass);
        Frames(1);
        body->AddForce(c.push, c.mode);
        Frames(60);
        EXPECT_TRUE(Near(body->Velocity(), c.expectedVelocity, 0.01f)) << body->Velocity();
        EXPECT_TRUE(Near(PositionOf(body), Vector3{0, 10, 0} + c.expectedVelocity, 0.05f));
        DestroyImmediate(&body->GetSceneObject());
    }
    // Bad masses are reported and change nothing.
    Rigidbody* body = Ball("Heavy", {0, 0, 0});
    body->SetMass(3);
    for (float bad : {0.0f, -1.0f, NAN})
        body->SetMass(bad);
    EXPECT_EQ(body->Mass(), 3);
}

TEST_F(Bodies, FrozenRotationAxesStayWhileOthersTurn) {
    struct Case {
        const char* what;
        uint8_t frozen;
        Vector3 expectedDegreesPerSecond; // after a spin of 90°/s about every axis
    };
    const Case cases[] = {
        {"free", Rigidbody::FREEZE_NONE, {90, 90, 90}},
        {"x and z frozen", Rigidbody::FREEZE_ROTATION_X | Rigidbody::FREEZE_ROTATION_Z, {0, 90, 0}},
        {"all frozen", Rigidbody::FREEZE_ROTATION, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rigidbody* body = Ball(c.what, {0, 10, 0});
        body->SetUseGravity(false);
        body->SetConstraints(c.frozen);
        body->SetAngularVelocity({90, 90, 90});
        Frames(30);
        EXPECT_TRUE(Near(body->AngularVelocity(), c.expectedDegreesPerSecond, 0.5f))
            << body->AngularVelocity();
        DestroyImmediate(&body->GetSceneObject());
    }
    // A crate with frozen rotation dropped on its corner lands without tipping over.
    Ground();
    Rigidbody* crate = Crate("Crate", {0, 2, 0});
    crate->GetTransform().SetEulerAngles({0, 0, 30});
    crate->SetConstraints(Rigidbody::FREEZE_ROTATION);
    Frames(180);
    EXPECT_NEAR(crate->GetTransform().EulerAngles().z, 30, 0.01f);
    EXPECT_LT(PositionOf(crate).y, 0.75f) << "it fell onto the ground";
    // Unfrozen, the same drop tips it flat.
    Rigidbody* free = Crate("Free", {5, 2, 0});
    free->GetTransform().SetEulerAngles({0, 0, 30});
    Frames(240);
    const float z = std::fmod(free->GetTransform().EulerAngles().z + 360, 90.0f);
    EXPECT_TRUE(z < 1 || z > 89) << z;
}

TEST_F(Bodies, MovingADynamicBodysTransformTeleportsIt) {
    Ground();
    Rigidbody* ball = Ball("Ball", {0, 0.5f, 0});
    Frames(60);
    ball->GetTransform().SetPosition({4, 3, 0});
    Frames(1);
    EXPECT_NEAR(PositionOf(ball).x, 4, 1e-3f);
    EXPECT_GT(PositionOf(ball).y, 2.9f);
    Frames(240);
    EXPECT_TRUE(Near(PositionOf(ball), {4, 0.5f, 0}, 0.03f));
}

TEST_F(Bodies, CopiesOfAPieceTemplateFallOnTheirOwnWithTheTemplatesSettings) {
    Ground();
    // A piece as content builds one: the body on the root, the shape on a child, off centre.
    SceneObject* piece = Resources::CreateTemplate("compounds/test_piece", "Piece");
    auto* body = piece->AddComponent<Rigidbody>();
    body->SetMass(2);
    body->SetConstraints(Rigidbody::FREEZE_ROTATION);
    SceneObject* mesh = SceneObject::Create("Mesh", &piece->GetTransform());
    mesh->GetTransform().SetLocalPosition({0, 0.25f, 0});
    mesh->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    ASSERT_EQ(engine->BuiltIn<PhysicsWorld>()->ColliderCount(), 1u) << "a template stays out of the world";

    Rigidbody* copies[2];
    for (int i = 0; i < 2; ++i)
        copies[i] = Instantiate(*piece, {i * 3.0f, 2 + i * 2.0f, 0}, Quaternion::Identity())
                        ->GetComponent<Rigidbody>();
    Frames(240);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(copies[i]->Mass(), 2);
        EXPECT_EQ(copies[i]->Constraints(), Rigidbody::FREEZE_ROTATION);
        EXPECT_TRUE(Near(PositionOf(copies[i]), {i * 3.0f, 0, 0}, 0.03f))
            << "its child's box rests on the ground";
    }
    EXPECT_TRUE(Near(piece->GetTransform().Position(), Vector3::Zero(), 1e-6f)) << "the template never moves";
}

} // namespace

namespace {

// A crate shoved along the ground keeps its speed on a surface without grip and is slowed where either
// side grips; a body with an offset part (a compound) grips with the least of its parts.
TEST_F(Bodies, FrictionIsTheProductOfBothSurfacesAndABodyTakesItsLeastGrippingPart) {
    const struct {
        const char* name;
        float ground, crate;
        bool offsetPart; // the crate's box sits off the body's origin, so the body is a compound
        bool keepsSpeed;
    } cases[] = {
        {"both grip", 0.5f, 0.5f, false, false},         {"ground without grip", 0, 0.5f, false, true},
        {"crate without grip", 0.5f, 0, false, true},    {"compound without grip", 0.5f, 0, true, true},
        {"compound with grip", 0.5f, 0.5f, true, false},
    };
    for (const auto& c : cases) {
        engine.reset(); // one engine at a time
        engine = std::make_unique<Engine>();
        Ground()->SetFriction(c.ground);
        SceneObject* object = SceneObject::Create("Crate");
        object->GetTransform().SetPosition({0, c.offsetPart ? 0.0f : 0.5f, 0});
        auto* box = object->AddComponent<BoxCollider>();
        if (c.offsetPart) box->SetCenter({0, 0.5f, 0});
        box->SetFriction(c.crate);
        auto* body = object->AddComponent<Rigidbody>();
        body->SetConstraints(Rigidbody::FREEZE_ROTATION);
        Frames(30); // settle
        body->SetVelocity({3, 0, 0});
        Frames(30);
        const float speed = body->Velocity().x;
        if (c.keepsSpeed)
            EXPECT_NEAR(speed, 3, 0.02f) << c.name;
        else
            EXPECT_NEAR(speed, 3 - 0.25f * 9.81f * 0.5f, 0.1f)
                << c.name << ": 0.5 × 0.5 grip for half a second";
    }
}

TEST_F(Bodies, ANegativeFrictionIsReportedAndIgnored) {
    BoxCollider* ground = Ground();
    ground->SetFriction(-1);
    EXPECT_FLOAT_EQ(ground->Friction(), 0.5f);
}

} // namespace
