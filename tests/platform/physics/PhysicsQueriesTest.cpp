// Ray and sphere queries against real Bullet shapes placed by scene objects.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using testing_support::Near;

namespace {

// Tolerance for checks on flat box faces. Tests that also measure spheres or capsules use a looser
// 2e-2f.
constexpr float EPS = 1e-3f;
const int EVERYTHING = LayerMask::EVERYTHING;
// The layers these tests name.
constexpr int WATER = 4;
constexpr int BUILDING = 8;
constexpr int PLAYER = 9;
constexpr int ENEMY = 10;
constexpr int GROUND = 11;

// Gives a test its own engine, since gtest builds a new fixture object per test, so colliders and
// layer names don't carry over. The usual flow is to place shapes with Box or Ball, query with
// CastForward or OverlapSphere, and compare names and distances. Queries need no frame in between;
// Frame is there for work that is put off, such as Destroy and scene loads.
class PhysicsQueries : public ::testing::Test {
protected:
    // Held by pointer so that a test can end this engine and start another halfway through.
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();

    // The layers can be named here because the engine member already exists; SetName refuses when
    // no engine runs. Echo is a static switch that outlives the fixture, so TearDown has to turn
    // it back on.
    void SetUp() override {
        Log::SetEcho(false);
        NameLayers();
    }
    void TearDown() override { Log::SetEcho(true); }

    // Must return void, because ASSERT_TRUE leaves the function with a bare return. A failure here
    // is fatal within SetUp, and gtest then skips the test body.
    static void NameLayers() {
        // Only the first entry spells out std::pair: it gives the list its element type, and the
        // bare braces after it convert to that type. Whichever entry comes first has to keep the
        // explicit form.
        for (auto [layer, name] : {std::pair{WATER, "Water"},
                                   {BUILDING, "Building"},
                                   {PLAYER, "Player"},
                                   {ENEMY, "Enemy"},
                                   {GROUND, "Ground"}})
            ASSERT_TRUE(LayerMask::SetName(layer, name));
    }

    // Puts a box centred on the given position. With the default size a box at z = 5 has its front
    // face at 5 - 0.5 = 4.5, which is the distance many tests expect. Size is set after the
    // component is added, so the collider must pick up changes made once it exists. The caller
    // doesn't own the returned pointer; tests remove it through Destroy or DestroyImmediate.
    BoxCollider* Box(const char* name, Vector3 position, Vector3 size = Vector3::One(), int layer = 0) {
        SceneObject* object = SceneObject::Create(name);
        object->SetLayer(layer);
        object->GetTransform().SetPosition(position);
        auto* box = object->AddComponent<BoxCollider>();
        box->SetSize(size);
        return box;
    }
    SphereCollider* Ball(const char* name, Vector3 position, float radius, int layer = 0) {
        SceneObject* object = SceneObject::Create(name);
        object->SetLayer(layer);
        object->GetTransform().SetPosition(position);
        auto* ball = object->AddComponent<SphereCollider>();
        ball->SetRadius(radius);
        return ball;
    }

    // Along +z from the origin, as far as it goes.
    static bool CastForward(RaycastHit& hit, int mask = EVERYTHING, bool triggers = true,
                            Vector3 origin = Vector3::Zero()) {
        // The ray is 1000 units long, so shapes in these tests must stay well within that along z.
        return Physics::Raycast(Ray(origin, Vector3::Forward()), 1000, mask, hit, triggers);
    }
    // Turns a miss into "(none)", so a test can compare names without looking at the query's
    // return value first.
    static std::string NameOf(const RaycastHit& hit) {
        return hit.collider ? hit.collider->GetSceneObject().name : "(none)";
    }
    // Keeps the order of the list, which lets tests check sorting as well as content. Entries must
    // not be null.
    static std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
        std::vector<std::string> names;
        for (const Collider* c : colliders)
            names.push_back(c->GetSceneObject().name);
        return names;
    }
    void Frame() { engine->RunFrame(1 / 60.0f); }
};

// --- rays ---------------------------------------------------------------------------------------------

TEST_F(PhysicsQueries, RayReportsTheNearestSurfaceWithItsPointNormalAndCollider) {
    // The nearest box is made neither first nor last, so picking a hit by creation order would
    // fail. Aside spans x = 2.5 to 3.5 and is clear of the ray.
    Box("Far", {0, 0, 10});
    BoxCollider* near = Box("Near", {0, 0, 5});
    Box("Aside", {3, 0, 2});

    RaycastHit hit;
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(hit.collider.Get(), near);
    // The hit's transform is that of the object holding the collider, so identity is compared and
    // not just position.
    EXPECT_EQ(hit.transform.Get(), &near->GetTransform());
    EXPECT_NEAR(hit.distance, 4.5f, EPS);
    EXPECT_TRUE(Near(hit.point, {0, 0, 4.5f}, EPS));
    EXPECT_TRUE(Near(hit.normal, {0, 0, -1}, EPS));
}

TEST_F(PhysicsQueries, EachShapeIsHitAtItsOwnSurface) {
    struct Case {
        const char* what;
        Vector3 objectScale;
        float expectedDistance;
    };
    // Every shape sits at z = 10 and is hit head on from the origin.
    const Case cases[] = {
        {"box 2 deep", {1, 1, 1}, 9},
        {"box scaled 3x on z", {1, 1, 3}, 7},
        {"ball r = 1.5", {1, 1, 1}, 8.5f},
        {"ball takes the largest scale", {2, 1, 1}, 7},
        {"capsule radius 0.5", {1, 1, 1}, 9.5f},
        {"capsule radius scales with x and z", {1, 1, 4}, 8},
    };
    // The row's index picks the shape: 0 and 1 are boxes, 2 and 3 balls, 4 and 5 capsules. A row
    // added or moved in the table needs these bounds changed with it.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        SceneObject* object = SceneObject::Create(c.what);
        object->GetTransform().SetPosition({0, 0, 10});
        object->GetTransform().SetLocalScale(c.objectScale);
        if (i < 2) {
            object->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
        } else if (i < 4) {
            // The scale of 2 is on x only, yet the ball grows along z too: 1.5 * 2 = 3, so the
            // surface is at 10 - 3 = 7.
            object->AddComponent<SphereCollider>()->SetRadius(1.5f);
        } else {
            auto* capsule = object->AddComponent<CapsuleCollider>();
            // With a z scale of 4 the radius becomes 0.5 * 4 = 2 and the hit comes at 10 - 2 = 8.
            capsule->SetRadius(0.5f);
            capsule->SetHeight(3);
        }
        RaycastHit hit;
        ASSERT_TRUE(CastForward(hit));
        EXPECT_NEAR(hit.distance, c.expectedDistance, 2e-2f);
        // Removed at once, not at the end of a frame, because no frame runs in this loop and the
        // next shape stands in the same place. The object stays behind without a collider.
        DestroyImmediate(object->GetComponent<Collider>());
    }
}

TEST_F(PhysicsQueries, ACapsuleStandsOnItsYAxisWithRoundedEnds) {
    SceneObject* object = SceneObject::Create("Pillar");
    object->GetTransform().SetPosition({0, 0, 10});
    auto* capsule = object->AddComponent<CapsuleCollider>();
    capsule->SetRadius(1);
    // The height includes both caps. With radius 1 the straight part runs from y = -2 to y = 2,
    // and the upper cap is centred at y = 2.
    capsule->SetHeight(6); // from y = -3 to y = 3

    RaycastHit hit;
    EXPECT_TRUE(CastForward(hit, EVERYTHING, true, {0, 2.9f, 0})) << "inside the upper cap";
    EXPECT_FALSE(CastForward(hit, EVERYTHING, true, {0, 3.1f, 0})) << "above the capsule";
    // Half-way up the cap the surface is sqrt(1 - 0.5²) from the axis.
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {0, 2.5f, 0}));
    // The ray at y = 2.5 passes 0.5 above the cap's centre, so it enters at about 10 - 0.866 =
    // 9.134. A flat-ended cylinder would give 9.
    EXPECT_NEAR(hit.distance, 10 - std::sqrt(0.75f), 2e-2f);
}

TEST_F(PhysicsQueries, TheCentreOffsetsTheShapeInTheObjectsAxes) {
    SceneObject* object = SceneObject::Create("Turned");
    object->GetTransform().SetPosition({0, 0, 10});
    object->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0)); // local +z is world +x
    object->GetTransform().SetLocalScale({2, 2, 2});
    auto* box = object->AddComponent<BoxCollider>();
    // Scale applies before rotation: (0, 0, 1) becomes (0, 0, 2), then turns to (2, 0, 0), which
    // puts the box at world (2, 0, 10).
    box->SetCenter({0, 0, 1}); // 2 units along world +x after scale
    box->SetSize({1, 1, 1});

    RaycastHit hit;
    // The scaled box is 2 wide and spans x = 1 to 3, so a ray along x = 0 passes it.
    EXPECT_FALSE(CastForward(hit)) << "nothing left at the object's own position";
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {2, 0, 0}));
    // Size 1 at scale 2 gives a half depth of 1, hence 10 - 1 = 9.
    EXPECT_NEAR(hit.distance, 9, EPS);
}

TEST_F(PhysicsQueries, MaxDistanceIsInclusiveOfNothingBeyondIt) {
    Box("Wall", {0, 0, 5});
    RaycastHit hit;
    // The wall's face is at 4.5, so 4.4 stops just short of it and 4.6 below just reaches it.
    EXPECT_FALSE(Physics::Raycast(Ray({}, Vector3::Forward()), 4.4f, EVERYTHING, hit));
    EXPECT_FALSE(hit.collider) << "a miss leaves the hit empty";
    EXPECT_TRUE(Physics::Raycast(Ray({}, Vector3::Forward()), 4.6f, EVERYTHING, hit));
    // Infinity is a valid length and must not upset the arithmetic on the ray's end point.
    EXPECT_TRUE(Physics::Raycast(Ray({}, Vector3::Forward()), std::numeric_limits<float>::infinity(),
                                 EVERYTHING, hit));
    EXPECT_FALSE(Physics::Raycast(Vector3::Zero(), Vector3::Zero(), 100, EVERYTHING, hit))
        << "a ray without a direction finds nothing";
}

TEST_F(PhysicsQueries, LayerMasksChooseWhatTheRaySees) {
    // The three boxes stand in line, so a mask has to let the ray pass through the nearer ones it
    // leaves out. With Ground and Building allowed, the box at 6 wins over the one at 9, whatever
    // order the names are given in.
    Box("Enemy", {0, 0, 3}, Vector3::One(), ENEMY);
    Box("Building", {0, 0, 6}, Vector3::One(), BUILDING);
    Box("Ground", {0, 0, 9}, Vector3::One(), GROUND);
    struct Case {
        int mask;
        const char* expected;
    };
    const Case cases[] = {
        {EVERYTHING, "Enemy"},
        {LayerMask::GetMask({"Building"}), "Building"},
        {LayerMask::GetMask({"Ground", "Building"}), "Building"},
        {LayerMask::GetMask({"Ground"}), "Ground"},
        {LayerMask::GetMask({"Player", "Water"}), "(none)"},
        {LayerMask::NOTHING, "(none)"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a case expecting "(none)" can't see the hit of the case
        // before it.
        RaycastHit hit;
        CastForward(hit, c.mask);
        EXPECT_EQ(NameOf(hit), c.expected) << "mask " << c.mask;
    }
}

TEST_F(PhysicsQueries, TheLayerIsReadLiveFromTheObject) {
    BoxCollider* box = Box("Shifty", {0, 0, 3});
    RaycastHit hit;
    const int buildings = LayerMask::GetMask({"Building"});
    // Besides checking the miss on layer 0, this query runs with the box already in the world, so
    // the next one shows that a later layer change counts without adding the collider again.
    EXPECT_FALSE(CastForward(hit, buildings));
    box->GetSceneObject().SetLayer(BUILDING);
    EXPECT_TRUE(CastForward(hit, buildings));
}

TEST_F(PhysicsQueries, TriggersAreSeenUnlessTheQueryLeavesThemOut) {
    // The trigger stands in front. Leaving triggers out must let the ray go on to the solid box,
    // not end in a miss.
    Box("Trigger", {0, 0, 3})->SetTrigger(true);
    Box("Solid", {0, 0, 6});
    RaycastHit hit;
    CastForward(hit, EVERYTHING, true);
    EXPECT_EQ(NameOf(hit), "Trigger");
    CastForward(hit, EVERYTHING, false);
    EXPECT_EQ(NameOf(hit), "Solid");
}

TEST_F(PhysicsQueries, EquallyNearHitsGoToTheColliderCreatedFirst) {
    // Two boxes sharing the face the ray meets.
    Box("First", {0, 0, 5}, {1, 1, 1});
    // Its front face is at 5.25 - 0.75 = 4.5, the same as First's at 5 - 0.5. Only creation order
    // can separate them.
    Box("Second", {0, 0, 5.25f}, {1, 1, 1.5f});
    RaycastHit hit;
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(NameOf(hit), "First");
}

TEST_F(PhysicsQueries, AMovedColliderIsFoundWhereItIsNowWithoutAPhysicsStep) {
    BoxCollider* box = Box("Door", {0, 0, 5});
    RaycastHit hit;
    // This cast puts the box in place at z = 5, so the casts after the move would show a stale
    // position if one were kept.
    ASSERT_TRUE(CastForward(hit));
    box->GetTransform().SetPosition({4, 0, 5});
    EXPECT_FALSE(CastForward(hit)) << "the old place is empty";
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {4, 0, 0}));
    EXPECT_NEAR(hit.distance, 4.5f, EPS);

    // A parent's move carries its children's shapes.
    SceneObject* parent = SceneObject::Create("Cart");
    // The parent is still at the origin here, so attaching the box doesn't change where it is. The
    // parent's move afterwards takes it to (4, 0, 7), with its face at 6.5.
    box->GetTransform().SetParent(&parent->GetTransform());
    parent->GetTransform().SetPosition({0, 0, 2});
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {4, 0, 0}));
    EXPECT_NEAR(hit.distance, 6.5f, EPS);

    // A resized shape is rebuilt.
    box->SetSize({1, 1, 3});
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {4, 0, 0}));
    // A depth of 3 around z = 7 brings the face to 7 - 1.5 = 5.5.
    EXPECT_NEAR(hit.distance, 5.5f, EPS);
}

// --- what reaches Bullet ------------------------------------------------------------------------------

// Boxes along +x at z = 5, named Box0, Box1, ...: the ray along +z from (i, 0, 0) meets box i.
class PhysicsSync : public PhysicsQueries {
protected:
    // Boxes are 0.5 wide and 1 apart, so box i covers x = i - 0.25 to i + 0.25. The gaps keep a
    // ray at a whole x from touching a neighbour.
    std::vector<BoxCollider*> Row(int count) {
        std::vector<BoxCollider*> row;
        for (int i = 0; i < count; ++i)
            row.push_back(
                Box(("Box" + std::to_string(i)).c_str(), {static_cast<float>(i), 0, 5}, {0.5f, 1, 1}));
        return row;
    }
    static std::string NameAlongZFrom(Vector3 origin) {
        RaycastHit hit;
        CastForward(hit, EVERYTHING, true, origin);
        return NameOf(hit);
    }
    // Returned by value, so a test can keep a snapshot and compare later totals with it. The tests
    // read synced as colliders looked at, placements as positions written and shapes as shapes
    // built. They check differences, because the totals keep growing.
    static PhysicsWorld::SyncCounts Counts() { return PhysicsWorld::Get().Counts(); }
    void Step() { engine->RunFrame(Time::FixedDeltaTime()); } // exactly one physics step
};

TEST_F(PhysicsSync, AStillWorldCostsNoSyncWhateverIsAsked) {
    const std::vector<BoxCollider*> row = Row(50);
    // The first query brings the row up to date, so the snapshot must come after it. The 50 shapes
    // counted below show that building waits until then: the default size replaced by Box never
    // becomes a shape.
    EXPECT_EQ(NameAlongZFrom({}), "Box0");
    const PhysicsWorld::SyncCounts settled = Counts();
    EXPECT_EQ(settled.synced, 50u);
    EXPECT_EQ(settled.placements, 50u) << "each collider is placed once when it joins";
    EXPECT_EQ(settled.shapes, 50u) << "a size set right after adding is the first shape built";

    const int64_t stepsBefore = engine->GetClock().physicsStepCount;
    std::vector<Collider*> found;
    for (int frame = 0; frame < 10; ++frame) {
        Step();
        EXPECT_EQ(NameAlongZFrom({7, 0, 0}), "Box7");
        // Box3 holds the centre, while Box2 and Box4 have their near faces 0.75 away. Box1 and
        // Box5 are 1.75 away and stay out.
        EXPECT_EQ(Physics::OverlapSphere({3, 0, 5}, 1, EVERYTHING, found), 3);
        EXPECT_EQ(row[9]->GetTransform().Position(), (Vector3{9, 0, 5})); // reading moves nothing
    }
    EXPECT_EQ(engine->GetClock().physicsStepCount, stepsBefore + 10);
    EXPECT_EQ(Counts().synced, settled.synced);

    // Set to where they are and to the size they have: looked at again, written never.
    for (BoxCollider* box : row) {
        box->GetTransform().SetPosition(box->GetTransform().Position());
        box->SetSize(box->Size());
    }
    EXPECT_EQ(NameAlongZFrom({7, 0, 0}), "Box7");
    // Two setters were called on each box, but a collider waiting for sync is counted once: 50
    // more, not 100.
    EXPECT_EQ(Counts().synced, settled.synced + 50);
    EXPECT_EQ(Counts().placements, settled.placements);
    EXPECT_EQ(Counts().shapes, settled.shapes);
}

TEST_F(PhysicsSync, OnlyWhatMovedIsWrittenAndTheNextQueryOrStepHasItWhereItIsNow) {
    const std::vector<BoxCollider*> row = Row(20);
    EXPECT_EQ(NameAlongZFrom({3, 0, 0}), "Box3");
    const PhysicsWorld::SyncCounts settled = Counts();

    // Moved twice before anyone asks: written once, where it ended up.
    row[3]->GetTransform().SetPosition({30, 0, 5});
    row[3]->GetTransform().SetPosition({40, 0, 5});
    // This query writes the pending move. The one after it finds nothing pending, which is why the
    // counts rise by one and not two.
    EXPECT_EQ(NameAlongZFrom({3, 0, 0}), "(none)");
    EXPECT_EQ(NameAlongZFrom({40, 0, 0}), "Box3");
    EXPECT_EQ(Counts().synced, settled.synced + 1);
    EXPECT_EQ(Counts().placements, settled.placements + 1);

    // Moved, then a step: the step writes it and the query after it has nothing left to write.
    row[5]->GetTransform().SetPosition({50, 0, 5});
    Step();
    EXPECT_EQ(Counts().synced, settled.synced + 2);
    EXPECT_EQ(Counts().placements, settled.placements + 2);
    EXPECT_EQ(NameAlongZFrom({50, 0, 0}), "Box5");
    EXPECT_EQ(NameAlongZFrom({5, 0, 0}), "(none)");
    EXPECT_EQ(Counts().synced, settled.synced + 2);
    EXPECT_EQ(Counts().placements, settled.placements + 2);

    // Moving again after being synced is heard again.
    row[5]->GetTransform().SetPosition({60, 0, 5});
    EXPECT_EQ(NameAlongZFrom({60, 0, 0}), "Box5");
    EXPECT_EQ(Counts().synced, settled.synced + 3);
    EXPECT_EQ(Counts().placements, settled.placements + 3);
    EXPECT_EQ(Counts().shapes, settled.shapes) << "moving builds no shape";

    // Turned on the spot: the shape turns about the object, its centre with it.
    BoxCollider* turner = Box("Turner", {100, 0, 5}, {0.5f, 1, 1});
    turner->SetCenter({2, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {102, 0, 0}));
    EXPECT_NEAR(hit.distance, 4.5f, EPS);
    turner->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0)); // local +x is world -z
    // The turned box now lies around x = 100, from 99.5 to 100.5, so nothing is left at x = 102.
    EXPECT_EQ(NameAlongZFrom({102, 0, 0}), "(none)");
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {100, 0, 0}));
    EXPECT_EQ(NameOf(hit), "Turner");
    // The centre offset (2, 0, 0) turns to (0, 0, -2), which puts the box at z = 3. Half its width
    // of 0.5 gives 3 - 0.25 = 2.75.
    EXPECT_NEAR(hit.distance, 2.75f, EPS) << "0.5 wide along its own x, which now runs along z";
}

TEST_F(PhysicsSync, AParentsMoveRewritesEveryColliderUnderItOnce) {
    SceneObject* cart = SceneObject::Create("Cart");
    cart->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    cart->AddComponent<SphereCollider>()->SetCenter({0, 2, 0}); // a second collider on the same object
    for (const char* name : {"Left", "Right"}) {
        SceneObject* wheel = SceneObject::Create(name, &cart->GetTransform());
        // The first letter of the name decides the side: Left goes to x = -2, Right to x = 2. The
        // positions are local, so the wheels follow the cart.
        wheel->GetTransform().SetLocalPosition({name[0] == 'L' ? -2.0f : 2.0f, 0, 0});
        wheel->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    }
    // Starts at z = -10 because the cart is still at z = 0, and a ray from there would begin
    // inside the boxes.
    EXPECT_EQ(NameAlongZFrom({-2, 0, -10}), "Left");
    const PhysicsWorld::SyncCounts settled = Counts();

    cart->GetTransform().SetPosition({0, 0, 5});
    cart->GetTransform().SetPosition({10, 0, 5});
    EXPECT_EQ(NameAlongZFrom({8, 0, 0}), "Left");
    EXPECT_EQ(NameAlongZFrom({12, 0, 0}), "Right");
    EXPECT_EQ(NameAlongZFrom({10, 2, 0}), "Cart");
    // Four colliders hang on the cart: its box, its sphere and one box per wheel. Two moves before
    // the query still count each of them once.
    EXPECT_EQ(Counts().synced, settled.synced + 4);
    EXPECT_EQ(Counts().placements, settled.placements + 4);

    // With its first collider gone the object's other one still follows it.
    DestroyImmediate(cart->GetComponent<BoxCollider>());
    cart->GetTransform().SetPosition({20, 0, 5});
    EXPECT_EQ(NameAlongZFrom({20, 2, 0}), "Cart");
    EXPECT_EQ(NameAlongZFrom({20, 0, 0}), "(none)");
    // Three colliders remain after the box is gone, so the second move adds 3 to the earlier 4.
    EXPECT_EQ(Counts().synced, settled.synced + 7);
    EXPECT_EQ(Counts().placements, settled.placements + 7);
}

TEST_F(PhysicsSync, SetterChangesReachBulletBeforeTheNextQuery) {
    struct Case {
        const char* what;
        // Captureless lambdas convert to these plain function pointers. The makers spell out their
        // Collider* return type because a lambda returning BoxCollider* would not convert.
        Collider* (*make)(SceneObject&);
        void (*change)(Collider&);
        Vector3 origin; // of the ray along +z; the object sits at z = 10
        float before;   // distance to the surface; -1 for a miss
        float after;
        size_t shapesBuilt; // by the change
    };
    // The distances before each change rest on the colliders' default sizes, so changing a default
    // breaks these rows. For the capsule height, 3 puts the top at 1.5 and the cap's centre at 1.5
    // - 0.5 = 1; the ray at y = 1.2 passes 0.2 above that and enters at 10 - sqrt(0.25 - 0.04),
    // about 9.54.
    const Case cases[] = {
        {"box size",
         [](SceneObject& o) -> Collider* { return o.AddComponent<BoxCollider>(); },
         [](Collider& c) {
             // The cast holds only because the maker in the same row creates this type. Keep the
             // two in step when editing a row.
             static_cast<BoxCollider&>(c).SetSize({1, 1, 4});
         },
         {},
         9.5f,
         8,
         1},
        {"sphere radius",
         [](SceneObject& o) -> Collider* { return o.AddComponent<SphereCollider>(); },
         [](Collider& c) { static_cast<SphereCollider&>(c).SetRadius(2); },
         {},
         9.5f,
         8,
         1},
        {"capsule radius",
         [](SceneObject& o) -> Collider* { return o.AddComponent<CapsuleCollider>(); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetRadius(1); },
         {},
         9.5f,
         9,
         1},
        {"capsule height",
         [](SceneObject& o) -> Collider* { return o.AddComponent<CapsuleCollider>(); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetHeight(3); },
         {0, 1.2f, 0},
         -1,
         10 - std::sqrt(0.25f - 0.04f),
         1},
        {"centre",
         [](SceneObject& o) -> Collider* { return o.AddComponent<BoxCollider>(); },
         [](Collider& c) {
             // The front face goes from 9.5 to 10 - 2 - 0.5 = 7.5. An offset is placement only, so
             // the existing shape is kept and no new one is counted.
             c.SetCenter({0, 0, -2});
         },
         {},
         9.5f,
         7.5f,
         0},
        {"trigger flag",
         [](SceneObject& o) -> Collider* { return o.AddComponent<BoxCollider>(); },
         [](Collider& c) { c.SetTrigger(true); },
         {},
         9.5f,
         -1,
         0},
    };
    // Leaves triggers out, which is how the trigger flag row turns from a hit into -1.
    auto distance = [](Vector3 origin) {
        RaycastHit hit;
        return CastForward(hit, EVERYTHING, false, origin) ? hit.distance : -1.0f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject* object = SceneObject::Create(c.what);
        object->GetTransform().SetPosition({0, 0, 10});
        Collider* collider = c.make(*object);
        // This query also builds the first shape. The count must be taken after it, or that shape
        // would be credited to the change.
        EXPECT_NEAR(distance(c.origin), c.before, 2e-2f);
        const size_t shapes = Counts().shapes;
        c.change(*collider);
        EXPECT_NEAR(distance(c.origin), c.after, 2e-2f);
        EXPECT_EQ(Counts().shapes, shapes + c.shapesBuilt);
        // The next case uses the same spot, so this object has to be gone before the loop goes on.
        DestroyImmediate(object);
    }
}

TEST_F(PhysicsSync, AColliderOutsideTheWorldNeverTouchesTheOneInItsOldSlot) {
    BoxCollider* first = Box("First", {0, 0, 5});
    EXPECT_EQ(NameAlongZFrom({}), "First");
    first->SetEnabled(false);
    EXPECT_FALSE(first->IsInWorld());
    BoxCollider* second = Box("Second", {0, 0, 7}); // takes the slot the first one left
    // Changes to the one outside reach nothing.
    first->SetSize({1, 1, 2});
    first->SetTrigger(true);
    // Were these changes to reach the world, the box would have its face at 4 - 1 = 3, in front of
    // Second's at 6.5, and the ray would stop there.
    first->GetTransform().SetPosition({0, 0, 4});
    RaycastHit hit;
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(NameOf(hit), "Second");
    EXPECT_NEAR(hit.distance, 6.5f, EPS);
    EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), 1u);

    // Back in, it joins as it is now; disabling it again leaves the other one alone.
    first->SetEnabled(true);
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(NameOf(hit), "First");
    // The size and position set while it was outside apply on return: 4 - 1 = 3.
    EXPECT_NEAR(hit.distance, 3, EPS);
    CastForward(hit, EVERYTHING, false);
    EXPECT_EQ(NameOf(hit), "Second") << "it came back a trigger";
    first->SetEnabled(false);
    // Disabling twice and then removing a collider that is already out must do nothing. If a stale
    // slot number were still used, Second would be the one to vanish.
    first->SetEnabled(false);
    PhysicsWorld::Get().Remove(*first);
    EXPECT_EQ(NameAlongZFrom({}), "Second");
    EXPECT_TRUE(second->IsInWorld());

    // A copy of a collider in the world is one of its own; moved then destroyed before any query,
    // the original leaves nothing behind.
    SceneObject* copy = Instantiate(second->GetSceneObject(), {0, 0, 9}, Quaternion::Identity());
    second->GetTransform().SetPosition({0, 0, 8});
    // Destroyed with its move still pending. A leftover would show up as a hit at 7.5, ahead of
    // the copy's face at 8.5.
    DestroyImmediate(&second->GetSceneObject());
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(hit.transform.Get(), &copy->GetTransform());
    EXPECT_NEAR(hit.distance, 8.5f, EPS);
    EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), 1u);
}

TEST_F(PhysicsQueries, DisabledDeactivatedAndDestroyedCollidersAreNotHit) {
    struct Case {
        const char* what;
        void (*hide)(BoxCollider&);
        void (*show)(BoxCollider&); // null: gone for good
    };
    const Case cases[] = {
        {"disabled", [](BoxCollider& c) { c.SetEnabled(false); }, [](BoxCollider& c) { c.SetEnabled(true); }},
        {"object deactivated", [](BoxCollider& c) { c.GetSceneObject().SetActive(false); },
         [](BoxCollider& c) { c.GetSceneObject().SetActive(true); }},
        {"component destroyed", [](BoxCollider& c) { Destroy(&c); }, nullptr},
        {"object destroyed", [](BoxCollider& c) { Destroy(&c.GetSceneObject()); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxCollider* box = Box(c.what, {0, 0, 5});
        // Counted after the box is made and before it is hidden, so the later check expects
        // exactly one fewer.
        const size_t before = PhysicsWorld::Get().ColliderCount();
        RaycastHit hit;
        ASSERT_TRUE(CastForward(hit));
        c.hide(*box);
        Frame(); // deferred destruction happens at the end of the frame
        EXPECT_FALSE(CastForward(hit));
        EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), before - 1);
        // For the rows without a way back the collider has been destroyed by now, so box dangles
        // and must not be touched.
        if (c.show) {
            c.show(*box);
            EXPECT_TRUE(CastForward(hit));
            // Clears the spot at z = 5 for the next case; the destroyed rows have done that
            // already.
            DestroyImmediate(box);
        }
    }
}

TEST_F(PhysicsQueries, AHitHeldAcrossFramesReadsEmptyOnceItsColliderIsGone) {
    BoxCollider* box = Box("Crate", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(CastForward(hit));
    Destroy(&box->GetSceneObject());
    Frame();
    // No new query is made here. The hit holds handles that read as empty once their target is
    // destroyed, unlike the raw box pointer, which is no longer valid.
    EXPECT_FALSE(hit.collider);
    EXPECT_FALSE(hit.transform);
}

// --- sphere overlaps ----------------------------------------------------------------------------------

TEST_F(PhysicsQueries, OverlapSphereListsNearestSurfaceFirstThenCreationOrder) {
    Box("FarBox", {0, 0, 2.2f});                              // surface 1.7 from the centre
    Ball("HoldsCentreA", {0.2f, 0, 0}, 0.5f);                 // holds the centre
    Ball("Touching", {-1.4f, 0, 0}, 0.5f);                    // surface 0.9
    Box("HoldsCentreB", {0, 0.1f, 0}, {1, 1, 1});             // holds the centre, made later
    Ball("Outside", {0, 5, 0}, 1);                            // surface 4: beyond the ball
    Ball("Triggered", {0, -1.5f, 0}, 0.2f)->SetTrigger(true); // surface 1.3

    std::vector<Collider*> found;
    // Both shapes holding the centre count as distance 0, so creation order puts A before B even
    // though Touching was made between them. The rest follow by surface distance: 0.9, 1.3, 1.7.
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), 2, EVERYTHING, found), 5);
    EXPECT_EQ(Names(found),
              (std::vector<std::string>{"HoldsCentreA", "HoldsCentreB", "Touching", "Triggered", "FarBox"}));
    Physics::OverlapSphere(Vector3::Zero(), 2, EVERYTHING, found, false);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"HoldsCentreA", "HoldsCentreB", "Touching", "FarBox"}));
}

TEST_F(PhysicsQueries, OverlapSphereFiltersByLayerAndReplacesTheList) {
    Ball("Shop", {0.5f, 0, 0}, 0.3f, BUILDING);
    Ball("Tree", {-0.5f, 0, 0}, 0.3f, BUILDING);
    Ball("Goblin", {0, 0, 0.5f}, 0.3f, ENEMY);
    // Starts with four null entries so that a call that appended to the list, or left old entries
    // in place, would be caught.
    std::vector<Collider*> found = {nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), 0.8f, LayerMask::GetMask({"Building"}), found), 2);
    // Shop and Tree are equally near, 0.5 - 0.3 = 0.2, so creation order decides. Goblin is just
    // as near but on another layer.
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Shop", "Tree"}));
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), 0.8f, LayerMask::GetMask({"Water"}), found), 0);
    EXPECT_TRUE(found.empty());
}

TEST_F(PhysicsQueries, OverlapSphereCountsTouchingButNotNearlyTouching) {
    Ball("Neighbour", {2, 0, 0}, 1);
    std::vector<Collider*> found;
    // The neighbour's surface is 1 from the origin: a radius of 1.01 overlaps it slightly, while
    // 0.95 leaves a gap of 0.05.
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), 1.01f, EVERYTHING, found), 1);
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), 0.95f, EVERYTHING, found), 0)
        << "within the shapes' margins is not touching";
    // A negative radius gives an empty result, not an error or a match by its absolute value.
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), -1, EVERYTHING, found), 0);
}

// --- the world's life ---------------------------------------------------------------------------------

TEST_F(PhysicsQueries, QueriesWithoutAnyColliderFindNothing) {
    RaycastHit hit;
    std::vector<Collider*> found;
    EXPECT_FALSE(CastForward(hit));
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), 10, EVERYTHING, found), 0);
    EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), 0u);
    Box("First", {0, 0, 5});
    // The collider counts as soon as it is added, with no query or step in between.
    EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), 1u);
}

TEST_F(PhysicsQueries, ATemplateHasNoShapeButEachCloneHasItsOwn) {
    SceneObject* prefab = Resources::CreateTemplate("test/Crate", "Crate");
    prefab->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    RaycastHit hit;
    EXPECT_FALSE(CastForward(hit)) << "templates never join the world";

    // The clones' faces are at 4.5 and 7.5, so the ray reaches b only after a is gone.
    SceneObject* a = Instantiate(*prefab, {0, 0, 5}, Quaternion::Identity());
    SceneObject* b = Instantiate(*prefab, {0, 0, 8}, Quaternion::Identity());
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(hit.transform.Get(), &a->GetTransform());
    Destroy(a);
    // Destroy waits for the end of the frame; without this the ray would still meet a.
    Frame();
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(hit.transform.Get(), &b->GetTransform());
    // One clone is left, and the template isn't counted.
    EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), 1u);
}

TEST_F(PhysicsQueries, ASceneLoadTakesTheOldScenesShapesAndKeepsTheKeptOnes) {
    // The scene's builder does nothing, so whatever the ray meets after the load was carried over.
    engine->GetSceneLoader().Register(0, "Empty", [] {});
    // Stands in front of Kept: if it survived the load, the ray would report it first.
    Box("Old", {0, 0, 5});
    KeepAcrossLoads(Box("Kept", {0, 0, 9})->GetSceneObject());
    SceneManager::LoadScene(0);
    // LoadScene only asks for the load; running a frame carries it out.
    Frame();
    RaycastHit hit;
    CastForward(hit);
    EXPECT_EQ(NameOf(hit), "Kept");
}

TEST_F(PhysicsQueries, ANewEngineStartsWithAWorldOfItsOwn) {
    Box("FromTheFirstEngine", {0, 0, 5});
    // The old engine is ended before the new one is built. Assigning straight from make_unique
    // would construct the second while the first was still alive.
    engine.reset();
    engine = std::make_unique<Engine>();
    RaycastHit hit;
    EXPECT_FALSE(CastForward(hit));
    EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), 0u);
    EXPECT_EQ(LayerMask::NameToLayer("Building"), -1) << "layer names went with the old engine";
    Box("Fresh", {0, 0, 7});
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(NameOf(hit), "Fresh");
}

// --- named layers -------------------------------------------------------------------------------------

class LayerMaskTest : public ::testing::Test {
protected:
    // Declared before the log, so the capture starts after the engine is built and doesn't hold
    // messages from its construction.
    Engine engine;
    LogCapture log;

    // Echo off doesn't stop LogCapture: the tests below still find their messages in it.
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }
};

TEST_F(LayerMaskTest, TheEngineNamesNoLayerAndTheGameNamesItsOwn) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), -1);
    // A layer without a name reads as an empty string, and so does 40 further down, which is
    // outside the range. Neither logs an error, as the count at the end shows.
    EXPECT_EQ(LayerMask::LayerToName(0), "");

    const std::pair<int, const char*> named[] = {{0, "Default"}, {8, "Building"}, {31, "Last"}};
    for (auto [layer, name] : named)
        EXPECT_TRUE(LayerMask::SetName(layer, name)) << name;
    for (auto [layer, name] : named) {
        EXPECT_EQ(LayerMask::NameToLayer(name), layer) << name;
        EXPECT_EQ(LayerMask::LayerToName(layer), name);
        // Shifts an unsigned 1 because layer 31 uses the top bit of a 32-bit int. The mask for it
        // is a negative number, so masks should be tested by bits and not by size.
        EXPECT_EQ(LayerMask::GetMask({name}), static_cast<int>(1u << layer)) << name;
    }
    EXPECT_EQ(LayerMask::NameToLayer("building"), -1) << "names are exact";
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    EXPECT_EQ(LayerMask::GetMask({"Building", "Default"}), (1 << 8) | 1);
    EXPECT_TRUE(LayerMask::SetName(8, "Building")) << "naming a layer again with its own name is fine";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(LayerMaskTest, BadNamesAreRefusedWithAClearErrorAndChangeNothing) {
    // Sets up the last two rows: one gives layer 8's name to another layer, the other gives layer
    // 8 a second name.
    ASSERT_TRUE(LayerMask::SetName(8, "Building"));
    struct Case {
        int layer;
        const char* name;
        const char* error;
    };
    const Case cases[] = {
        {-1, "Below", "layers run from 0 to 31"},
        {32, "Above", "layers run from 0 to 31"},
        {3, "", "cannot be empty"},
        {9, "Building", "layer 8 has that name already"},
        {8, "Shop", "named 'Building' already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Emptied for each case, so that an error from an earlier row with the same text can't
        // satisfy this one.
        log.Clear();
        EXPECT_FALSE(LayerMask::SetName(c.layer, c.name));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    }
    // The first name stands, and neither refused change left a trace in the lookup by name or by
    // layer.
    EXPECT_EQ(LayerMask::NameToLayer("Building"), 8);
    EXPECT_EQ(LayerMask::LayerToName(9), "");
    EXPECT_EQ(LayerMask::NameToLayer("Shop"), -1);
}

TEST_F(LayerMaskTest, UnknownNamesAddNothingAndAreReported) {
    LayerMask::SetName(8, "Building");
    // An unknown name doesn't spoil the mask: the known layer's bit, 256, is still there, and the
    // problem is only a warning.
    EXPECT_EQ(LayerMask::GetMask({"Building", "Dragons"}), 1 << 8);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'Dragons'"));
}

// A plain TEST without a fixture, so no engine exists while it runs.
TEST(LayerMaskWithoutEngine, NamingIsRefusedAndNothingIsNamed) {
    LogCapture log;
    Log::SetEcho(false);
    EXPECT_FALSE(LayerMask::SetName(8, "Building"));
    // There is no TearDown here to restore the echo, so it is done by hand. The check before it is
    // an EXPECT, since a failing ASSERT would return and leave the echo off for later tests.
    Log::SetEcho(true);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no engine runs"));
    // Lookups without an engine are allowed and answer as if no layer had a name.
    EXPECT_EQ(LayerMask::NameToLayer("Building"), -1);
    EXPECT_EQ(LayerMask::LayerToName(8), "");
}

} // namespace
