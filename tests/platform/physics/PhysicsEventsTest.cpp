// Trigger and contact hooks raised by the real Bullet world, played through frames.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using testing_support::Near;

namespace {

// Builds small scenes of balls, boxes and triggers, plays frames and checks which hooks each
// object hears and in what order. A Recorder on each listening object writes a line for every hook
// into the one log the fixture owns, so a test compares the whole log: a doubled, missing or
// unwanted event fails as surely as a wrong one. Box and Ball attach the Recorder themselves,
// while objects a test makes by hand need Listen. Tests with several stages clear the log between
// them, so that each comparison covers only the frames just played.
constexpr float FRAME = 1 / 60.0f;
using Log_ = std::vector<std::string>;

// Writes "<own object> <hook> <other object>" for every hook it hears.
class Recorder : public Behaviour {
public:
    // Borrowed from the fixture and set by Listen; it must be set before the first hook, as Write
    // dereferences it.
    Log_* log = nullptr;
    bool destroyOtherOnEnter = false;
    std::vector<Contact> contacts; // as heard, enters and exits

protected:
    void OnTriggerEnter(Collider& other) override {
        Write("trigger-enter", other);
        // Comes after Write, which still needs the other object's name.
        if (destroyOtherOnEnter) DestroyImmediate(&other.GetSceneObject());
    }
    void OnTriggerExit(Collider& other) override { Write("trigger-exit", other); }
    void OnContactEnter(Contact& contact) override {
        // Kept as a copy, so a test can look at the contact after the hook has returned.
        contacts.push_back(contact);
        Write("contact-enter", *contact.other);
    }
    void OnContactExit(Contact& contact) override {
        contacts.push_back(contact);
        Write("contact-exit", *contact.other);
    }

private:
    void Write(const char* what, const Collider& other) {
        // A ball B1 entering trigger T1 gives "T1 trigger-enter B1" from T1's recorder and "B1
        // trigger-enter T1" from its own.
        log->push_back(GetSceneObject().name + " " + what + " " + other.GetSceneObject().name);
    }
};

class PhysicsEvents : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    Log_ log;

    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine->RunFrame(FRAME);
    }
    Recorder* Listen(SceneObject* object) {
        auto* recorder = object->AddComponent<Recorder>();
        recorder->log = &log;
        return recorder;
    }
    BoxCollider* Box(const char* name, Vector3 position, Vector3 size, bool trigger) {
        SceneObject* object = SceneObject::Create(name);
        object->GetTransform().SetPosition(position);
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize(size);
        box->SetTrigger(trigger);
        Listen(object);
        return box;
    }
    // A ball that floats (no gravity) at the given velocity.
    Rigidbody* Ball(const char* name, Vector3 position, Vector3 velocity = Vector3::Zero()) {
        SceneObject* object = SceneObject::Create(name);
        object->GetTransform().SetPosition(position);
        object->AddComponent<SphereCollider>()->SetRadius(0.25f);
        auto* body = object->AddComponent<Rigidbody>();
        // With no gravity the velocity stays as given, so a ball at 3 m/s is 3 m further on after
        // 60 frames.
        body->SetUseGravity(false);
        body->SetVelocity(velocity);
        Listen(object);
        return body;
    }
};

TEST_F(PhysicsEvents, BallsPassingThroughTriggersEnterAndExitOnceEachInCreationOrder) {
    Box("T1", {0, 0, 0}, {1, 2, 6}, true);
    Box("T2", {0.2f, 0, 0}, {1, 2, 6}, true);
    for (auto [name, z] : {std::pair{"B1", -2.0f}, {"B2", 0.0f}, {"B3", 2.0f}})
        Ball(name, {-3, 0, z}, {3, 0, 0});

    Frames(60); // 3 m: inside both
    // T1 and T2 begin at x = -0.5 and -0.3, so a ball of radius 0.25 meets T1 at -0.75 and T2 at
    // -0.55, four frames later at 3 m/s. All T1 lines therefore come first; within them the balls
    // follow in creation order, and in each pair the object created first hears first.
    const Log_ enters = {
        "T1 trigger-enter B1", "B1 trigger-enter T1", "T1 trigger-enter B2", "B2 trigger-enter T1",
        "T1 trigger-enter B3", "B3 trigger-enter T1", "T2 trigger-enter B1", "B1 trigger-enter T2",
        "T2 trigger-enter B2", "B2 trigger-enter T2", "T2 trigger-enter B3", "B3 trigger-enter T2",
    };
    EXPECT_EQ(log, enters);
    log.clear();
    Frames(60); // 6 m: out on the far side
    // One exit per pair on each side, nothing else (the balls may leave in different steps).
    Log_ exits;
    // line is a copy, as replace changes it: "T1 trigger-enter B1" becomes "T1 trigger-exit B1".
    for (std::string line : enters)
        exits.push_back(line.replace(line.find("enter"), 5, "exit"));
    // Sorting both sides drops the order and keeps the number of each line, so a doubled exit
    // still fails.
    std::sort(exits.begin(), exits.end());
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, exits);
    log.clear();
    Frames(60);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsEvents, ABallLandingOnTheGroundTouchesItOnceUntilLifted) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false);
    Rigidbody* ball = Ball("Ball", {0, 2, 0});
    ball->SetUseGravity(true);
    // This recorder sits on the ball, so the contact it heard names the ball's own collider as
    // collider and the ground's as other.
    Recorder* ground = ball->GetSceneObject().GetComponent<Recorder>();

    Frames(300); // lands, bounces a little, sleeps
    // The small bounces and falling asleep add no lines: one enter per side for the whole landing.
    EXPECT_EQ(log, (Log_{"Ground contact-enter Ball", "Ball contact-enter Ground"}));
    EXPECT_TRUE(ball->IsSleeping());
    ASSERT_EQ(ground->contacts.size(), 1u);
    const Contact& heard = ground->contacts[0];
    EXPECT_EQ(heard.collider.Get(), ball->GetSceneObject().GetComponent<SphereCollider>());
    EXPECT_EQ(heard.other->GetSceneObject().name, "Ground");
    EXPECT_TRUE(Near(heard.normal, Vector3::Up(), 1e-3f)) << "the ball is pushed up";
    EXPECT_TRUE(Near(heard.point, Vector3::Zero(), 0.05f));

    log.clear();
    ball->GetTransform().SetPosition({0, 3, 0});
    Frames(2);
    EXPECT_EQ(log, (Log_{"Ground contact-exit Ball", "Ball contact-exit Ground"}));
}

TEST_F(PhysicsEvents, AColliderSwitchedOffDeactivatedOrDestroyedLeavesWithoutAnExit) {
    struct Case {
        const char* what;
        void (*leave)(Collider&);
        bool comesBack; // switched on again, it enters anew
        void (*back)(Collider&);
    };
    const Case cases[] = {
        {"collider disabled", [](Collider& c) { c.SetEnabled(false); }, true,
         [](Collider& c) { c.SetEnabled(true); }},
        {"object deactivated", [](Collider& c) { c.GetSceneObject().SetActive(false); }, true,
         [](Collider& c) { c.GetSceneObject().SetActive(true); }},
        {"collider destroyed", [](Collider& c) { DestroyImmediate(&c); }, false, nullptr},
        {"object destroyed at the frame's end", [](Collider& c) { Destroy(&c.GetSceneObject()); }, false,
         nullptr},
    };
    Box("Zone", {0, 0, 0}, {4, 4, 4}, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rigidbody* ball = Ball("Ball", {0, 0, 0});
        Frames(2);
        EXPECT_EQ(log, (Log_{"Zone trigger-enter Ball", "Ball trigger-enter Zone"}));
        log.clear();
        Collider* collider = ball->GetSceneObject().GetComponent<SphereCollider>();
        c.leave(*collider);
        // Ten frames give an exit time to appear, and the deferred Destroy time to take effect.
        Frames(10);
        // The message is built only when the check fails, so front() is not called on an empty
        // log.
        EXPECT_TRUE(log.empty()) << log.front();
        if (c.comesBack) {
            c.back(*collider);
            Frames(2);
            EXPECT_EQ(log, (Log_{"Zone trigger-enter Ball", "Ball trigger-enter Zone"}));
            log.clear();
            // Empties the zone for the next case; a destroyed ball leaves without an exit here
            // too.
            DestroyImmediate(&ball->GetSceneObject());
            Frames(1);
        }
        EXPECT_TRUE(log.empty());
    }
}

// Crosses trigger or solid with static, kinematic and dynamic. A trigger needs a body on at least
// one side, and a kinematic one on either side will do; a contact needs a dynamic body, so two
// solids with only static or kinematic sides stay silent.
TEST_F(PhysicsEvents, EventsNeedABodyAndContactsNeedSomethingTheSolverMoves) {
    struct Case {
        const char* what;
        bool trigger;
        bool withBody;
        bool kinematic;
        bool zoneKinematic; // the zone is carried by a kinematic body of its own
        Log_ expected;
    };
    const Log_ triggered{"Zone trigger-enter Visitor", "Visitor trigger-enter Zone"};
    const Case cases[] = {
        {"static box in a static trigger", true, false, false, false, {}},
        {"kinematic box in a static trigger", true, true, true, false, triggered},
        {"kinematic box in a kinematic trigger", true, true, true, true, triggered},
        {"static box in a kinematic trigger", true, false, false, true, triggered},
        {"kinematic box in a static box", false, true, true, false, {}},
        {"kinematic box in a kinematic box", false, true, true, true, {}},
        {"dynamic box in a static box",
         false,
         true,
         false,
         false,
         {"Zone contact-enter Visitor", "Visitor contact-enter Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        BoxCollider* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, c.trigger);
        if (c.zoneKinematic) {
            auto* body = zone->GetSceneObject().AddComponent<Rigidbody>();
            body->SetKinematic(true);
            body->SetUseGravity(false);
        }
        // Spans y = 0 to 1 inside the zone's -1 to 1, so the two overlap from the first step.
        BoxCollider* visitor = Box("Visitor", {0, 0.5f, 0}, {1, 1, 1}, false);
        if (c.withBody) {
            auto* body = visitor->GetSceneObject().AddComponent<Rigidbody>();
            body->SetKinematic(c.kinematic);
            body->SetUseGravity(false);
        }
        Frames(2);
        EXPECT_EQ(log, c.expected);
        DestroyImmediate(&zone->GetSceneObject());
        DestroyImmediate(&visitor->GetSceneObject());
        Frames(1);
    }
}

TEST_F(PhysicsEvents, ATriggerCarriedByABodyFollowsItAndIgnoresTheBodysOwnParts) {
    // A walker: a solid ball and, under it, a wide pick-up trigger.
    Rigidbody* walker = Ball("Walker", {-5, 0, 0}, {4, 0, 0});
    // A child without a Rigidbody of its own, so its collider is carried by the walker's body.
    SceneObject* pickup = SceneObject::Create("Pickup", &walker->GetTransform());
    auto* reach = pickup->AddComponent<SphereCollider>();
    // With the walker at x = -1 this reaches to x = 0, past the coin's near side at -0.1; the ball
    // of radius 0.25 ends at -0.75.
    reach->SetRadius(1);
    reach->SetTrigger(true);
    Listen(pickup);
    SceneObject* coin = SceneObject::Create("Coin");
    coin->AddComponent<SphereCollider>()->SetRadius(0.1f);
    Listen(coin);

    Frames(60); // the walker's centre at x = -1: its trigger reaches the coin, its ball does not
    // There is no line pairing Pickup with Walker, since parts of one body do not meet. The coin
    // hears only the trigger that touched it.
    EXPECT_EQ(log,
              (Log_{"Pickup trigger-enter Coin", "Walker trigger-enter Coin", "Coin trigger-enter Pickup"}))
        << "the body's own object hears its carried trigger too";
}

TEST_F(PhysicsEvents, AHookMayDestroyTheOtherSideAndNothingFollows) {
    Recorder* zone = Box("Zone", {0, 0, 0}, {2, 2, 2}, true)->GetSceneObject().GetComponent<Recorder>();
    // The zone is created first and so hears first; its hook destroys the ball before the ball's
    // own enter could be called, and no exit follows.
    zone->destroyOtherOnEnter = true;
    Ball("Ball", {-2, 0, 0}, {4, 0, 0});
    Frames(60);
    EXPECT_EQ(log, (Log_{"Zone trigger-enter Ball"}));
    EXPECT_EQ(engine->GetScene().FindObject("Ball"), nullptr);
}

TEST_F(PhysicsEvents, IgnoredLayersNeverMeetWhileOthersDo) {
    constexpr int GROUND = 11, GHOST = 12, PLAYER = 9;
    Physics::IgnoreLayerCollision(GHOST, GROUND);
    Physics::IgnoreLayerCollision(GHOST, PLAYER);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(GROUND, GHOST)) << "the matrix is symmetric";
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(GROUND, PLAYER));
    Physics::IgnoreLayerCollision(3, 40); // reported, changes nothing

    Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false)->GetSceneObject().SetLayer(GROUND);
    Box("Zone", {0, 2, 3}, {2, 2, 2}, true)->GetSceneObject().SetLayer(PLAYER);
    struct Case {
        const char* name;
        int layer;
        bool lands;
    };
    const Case cases[] = {{"Ghost", GHOST, false}, {"Stone", 0, true}};
    std::vector<Rigidbody*> balls;
    for (const Case& c : cases) {
        Rigidbody* ball = Ball(c.name, {c.layer == GHOST ? -2.0f : 2.0f, 2, 3});
        ball->GetSceneObject().SetLayer(c.layer);
        ball->SetUseGravity(true);
        balls.push_back(ball);
    }
    // The ghost, first in cases. Its fall starts inside the trigger, so the absence of any Zone
    // line below shows that this pair is ignored too.
    balls[0]->GetTransform().SetPosition({0, 2, 3}); // inside the zone from the start
    Frames(180);
    EXPECT_LT(balls[0]->GetTransform().Position().y, -5) << "fell through the ground";
    EXPECT_NEAR(balls[1]->GetTransform().Position().y, 0.25f, 0.03f);
    EXPECT_EQ(log, (Log_{"Ground contact-enter Stone", "Stone contact-enter Ground"}));

    // Met again, an overlapping pair forms at once.
    log.clear();
    // A centre at 0.2 with radius 0.25 sinks the ball 0.05 m into the ground, so the pair overlaps
    // as soon as it is allowed.
    balls[0]->GetTransform().SetPosition({0, 0.2f, 0});
    // The ghost still has the speed of its long fall, which would carry it on down.
    balls[0]->SetVelocity(Vector3::Zero());
    Physics::IgnoreLayerCollision(GHOST, GROUND, false);
    Frames(2);
    EXPECT_EQ(log, (Log_{"Ground contact-enter Ghost", "Ghost contact-enter Ground"}));
    Frames(120);
    EXPECT_NEAR(balls[0]->GetTransform().Position().y, 0.25f, 0.03f) << "pushed out and resting";
    // Ignored while touching: they part with an exit and it falls.
    log.clear();
    // Unlike a collider switched off, a pair ignored while touching does report its exit, on both
    // sides.
    Physics::IgnoreLayerCollision(GHOST, GROUND, true);
    Frames(2);
    EXPECT_EQ(log, (Log_{"Ground contact-exit Ghost", "Ghost contact-exit Ground"}));
}

// A static collider among many others: a ball falls onto a floor that comes, moves under it, switches
// off or goes, and a trigger that moves onto a floating ball; rays, overlaps and hooks follow each.
TEST_F(PhysicsEvents, AStaticColliderAddedMovedSwitchedOffOrDestroyedIsMetWhereItIsNow) {
    // Crates fill x = 40 to 78 and z = 0 to 28 in steps of 2 m. They are static like the floor, so
    // they write no lines of their own.
    for (int i = 0; i < 300; ++i) // others standing about, far from the ball
        Box("Crate", {40 + static_cast<float>(i % 20) * 2, 0, static_cast<float>(i / 20) * 2}, {1, 1, 1},
            false);
    struct Case {
        const char* what;
        bool floorFirst;              // the floor exists before the ball starts to fall
        Vector3 floorAt;              // where it starts
        void (*change)(BoxCollider&); // after the ball landed, or before it reached the floor
        bool landed;                  // the ball rests on the floor at the end
    };
    const Case cases[] = {
        {"added while the ball falls", false, {0, -0.5f, 0}, nullptr, true},
        {"moved under the falling ball",
         true,
         {10, -0.5f, 0},
         [](BoxCollider& f) {
             f.GetTransform().SetPosition({0, -0.5f, 0});
         },
         true},
        {"moved away from under the ball",
         true,
         {0, -0.5f, 0},
         [](BoxCollider& f) {
             f.GetTransform().SetPosition({10, -0.5f, 0});
         },
         false},
        {"switched off", true, {0, -0.5f, 0}, [](BoxCollider& f) { f.SetEnabled(false); }, false},
        {"destroyed",
         true,
         {0, -0.5f, 0},
         [](BoxCollider& f) { DestroyImmediate(&f.GetSceneObject()); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        BoxCollider* floor = c.floorFirst ? Box("Floor", c.floorAt, {4, 1, 4}, false) : nullptr;
        Rigidbody* ball = Ball("Ball", {0, 1, 0});
        ball->SetUseGravity(true);
        // A floor that starts under the ball is changed after the landing; otherwise the ball has
        // had only five frames and is still above y = 0 when the floor is added or moved in.
        Frames(c.floorFirst && c.floorAt.x == 0 ? 40 : 5); // landed (awake still), or on its way down
        // Created after the ball, which puts it second in the order the hooks are called.
        if (!floor) floor = Box("Floor", c.floorAt, {4, 1, 4}, false);
        // Kept because one change destroys the floor; the clean-up looks the id up, as the pointer
        // may be dead by then.
        const ObjectId floorId = floor->Id();
        if (c.change) c.change(*floor);
        Frames(60);
        RaycastHit hit;
        // Straight down from y = 5 to -5 through the ball's column: a resting ball is hit first,
        // with its top at 0.5.
        const bool seen = Physics::Raycast({0, 5, 0}, Vector3::Down(), 10, LayerMask::EVERYTHING, hit);
        std::vector<Collider*> near;
        // A small sphere at the middle of the floor's place, half a metre below a resting ball, so
        // it can find only the floor.
        Physics::OverlapSphere({0, -0.5f, 0}, 0.1f, LayerMask::EVERYTHING, near);
        if (c.landed) {
            EXPECT_NEAR(ball->GetTransform().Position().y, 0.25f, 0.03f);
            const Log_ floorFirst{"Floor contact-enter Ball", "Ball contact-enter Floor"};
            EXPECT_EQ(log, (c.floorFirst ? floorFirst : Log_{floorFirst[1], floorFirst[0]}))
                << "creation order";
            ASSERT_TRUE(seen);
            EXPECT_EQ(hit.collider, ball->GetSceneObject().GetComponent<SphereCollider>());
            EXPECT_EQ(near, (std::vector<Collider*>{floor}));
        } else {
            EXPECT_LT(ball->GetTransform().Position().y, -1) << "fell where the floor was";
            EXPECT_TRUE(!seen || hit.collider->GetSceneObject().name != "Floor");
            EXPECT_TRUE(near.empty());
        }
        DestroyImmediate(&ball->GetSceneObject());
        if (Object::Find(floorId)) DestroyImmediate(&floor->GetSceneObject());
        Frames(1);
    }

    // A static trigger moved onto a floating ball: it enters, moved away it exits.
    log.clear();
    // Created before the zone this time, so its lines come first.
    Rigidbody* ball = Ball("Ball", {0, 0, 0});
    BoxCollider* zone = Box("Zone", {10, 0, 0}, {2, 2, 2}, true);
    Frames(2);
    EXPECT_TRUE(log.empty());
    zone->GetTransform().SetPosition({0, 0, 0});
    Frames(2);
    EXPECT_EQ(log, (Log_{"Ball trigger-enter Zone", "Zone trigger-enter Ball"}));
    log.clear();
    zone->GetTransform().SetPosition({-10, 0, 0});
    Frames(2);
    EXPECT_EQ(log, (Log_{"Ball trigger-exit Zone", "Zone trigger-exit Ball"}));
    EXPECT_TRUE(Near(ball->GetTransform().Position(), Vector3::Zero(), 1e-4f)) << "a trigger does not push";
}

} // namespace
