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

constexpr float EPS = 1e-3f;
const int EVERYTHING = LayerMask::EVERYTHING;

class PhysicsQueries : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();

    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }

    BoxCollider* Box(const char* name, Vector3 position, Vector3 size = Vector3::One(), int layer = 0) {
        SceneObject* object = SceneObject::Create(name);
        object->SetLayer(layer);
        object->GetTransform().SetPosition(position);
        auto* box = object->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }
    SphereCollider* Ball(const char* name, Vector3 position, float radius, int layer = 0) {
        SceneObject* object = SceneObject::Create(name);
        object->SetLayer(layer);
        object->GetTransform().SetPosition(position);
        auto* ball = object->AddComponent<SphereCollider>();
        ball->radius = radius;
        return ball;
    }

    // Along +z from the origin, as far as it goes.
    static bool CastForward(RaycastHit& hit, int mask = EVERYTHING, bool triggers = true,
                            Vector3 origin = Vector3::Zero()) {
        return Physics::Raycast(Ray(origin, Vector3::Forward()), 1000, mask, hit, triggers);
    }
    static std::string NameOf(const RaycastHit& hit) {
        return hit.collider ? hit.collider->GetSceneObject().name : "(none)";
    }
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
    Box("Far", {0, 0, 10});
    BoxCollider* near = Box("Near", {0, 0, 5});
    Box("Aside", {3, 0, 2});

    RaycastHit hit;
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(hit.collider.Get(), near);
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
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        SceneObject* object = SceneObject::Create(c.what);
        object->GetTransform().SetPosition({0, 0, 10});
        object->GetTransform().SetLocalScale(c.objectScale);
        if (i < 2) {
            object->AddComponent<BoxCollider>()->size = {2, 2, 2};
        } else if (i < 4) {
            object->AddComponent<SphereCollider>()->radius = 1.5f;
        } else {
            auto* capsule = object->AddComponent<CapsuleCollider>();
            capsule->radius = 0.5f;
            capsule->height = 3;
        }
        RaycastHit hit;
        ASSERT_TRUE(CastForward(hit));
        EXPECT_NEAR(hit.distance, c.expectedDistance, 2e-2f);
        DestroyImmediate(object->GetComponent<Collider>());
    }
}

TEST_F(PhysicsQueries, ACapsuleStandsOnItsYAxisWithRoundedEnds) {
    SceneObject* object = SceneObject::Create("Pillar");
    object->GetTransform().SetPosition({0, 0, 10});
    auto* capsule = object->AddComponent<CapsuleCollider>();
    capsule->radius = 1;
    capsule->height = 6; // from y = -3 to y = 3

    RaycastHit hit;
    EXPECT_TRUE(CastForward(hit, EVERYTHING, true, {0, 2.9f, 0})) << "inside the upper cap";
    EXPECT_FALSE(CastForward(hit, EVERYTHING, true, {0, 3.1f, 0})) << "above the capsule";
    // Half-way up the cap the surface is sqrt(1 - 0.5²) from the axis.
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {0, 2.5f, 0}));
    EXPECT_NEAR(hit.distance, 10 - std::sqrt(0.75f), 2e-2f);
}

TEST_F(PhysicsQueries, TheCentreOffsetsTheShapeInTheObjectsAxes) {
    SceneObject* object = SceneObject::Create("Turned");
    object->GetTransform().SetPosition({0, 0, 10});
    object->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0)); // local +z is world +x
    object->GetTransform().SetLocalScale({2, 2, 2});
    auto* box = object->AddComponent<BoxCollider>();
    box->center = {0, 0, 1}; // 2 units along world +x after scale
    box->size = {1, 1, 1};

    RaycastHit hit;
    EXPECT_FALSE(CastForward(hit)) << "nothing left at the object's own position";
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {2, 0, 0}));
    EXPECT_NEAR(hit.distance, 9, EPS);
}

TEST_F(PhysicsQueries, MaxDistanceIsInclusiveOfNothingBeyondIt) {
    Box("Wall", {0, 0, 5});
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast(Ray({}, Vector3::Forward()), 4.4f, EVERYTHING, hit));
    EXPECT_FALSE(hit.collider) << "a miss leaves the hit empty";
    EXPECT_TRUE(Physics::Raycast(Ray({}, Vector3::Forward()), 4.6f, EVERYTHING, hit));
    EXPECT_TRUE(Physics::Raycast(Ray({}, Vector3::Forward()), std::numeric_limits<float>::infinity(),
                                 EVERYTHING, hit));
    EXPECT_FALSE(Physics::Raycast(Vector3::Zero(), Vector3::Zero(), 100, EVERYTHING, hit))
        << "a ray without a direction finds nothing";
}

TEST_F(PhysicsQueries, LayerMasksChooseWhatTheRaySees) {
    Box("Enemy", {0, 0, 3}, Vector3::One(), LayerMask::ENEMY);
    Box("Building", {0, 0, 6}, Vector3::One(), LayerMask::BUILDING);
    Box("Ground", {0, 0, 9}, Vector3::One(), LayerMask::GROUND);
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
        RaycastHit hit;
        CastForward(hit, c.mask);
        EXPECT_EQ(NameOf(hit), c.expected) << "mask " << c.mask;
    }
}

TEST_F(PhysicsQueries, TheLayerIsReadLiveFromTheObject) {
    BoxCollider* box = Box("Shifty", {0, 0, 3});
    RaycastHit hit;
    const int buildings = LayerMask::GetMask({"Building"});
    EXPECT_FALSE(CastForward(hit, buildings));
    box->GetSceneObject().SetLayer(LayerMask::BUILDING);
    EXPECT_TRUE(CastForward(hit, buildings));
}

TEST_F(PhysicsQueries, TriggersAreSeenUnlessTheQueryLeavesThemOut) {
    Box("Trigger", {0, 0, 3})->isTrigger = true;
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
    Box("Second", {0, 0, 5.25f}, {1, 1, 1.5f});
    RaycastHit hit;
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(NameOf(hit), "First");
}

TEST_F(PhysicsQueries, AMovedColliderIsFoundWhereItIsNowWithoutAPhysicsStep) {
    BoxCollider* box = Box("Door", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(CastForward(hit));
    box->GetTransform().SetPosition({4, 0, 5});
    EXPECT_FALSE(CastForward(hit)) << "the old place is empty";
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {4, 0, 0}));
    EXPECT_NEAR(hit.distance, 4.5f, EPS);

    // A parent's move carries its children's shapes.
    SceneObject* parent = SceneObject::Create("Cart");
    box->GetTransform().SetParent(&parent->GetTransform());
    parent->GetTransform().SetPosition({0, 0, 2});
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {4, 0, 0}));
    EXPECT_NEAR(hit.distance, 6.5f, EPS);

    // A resized shape is rebuilt.
    box->size = {1, 1, 3};
    ASSERT_TRUE(CastForward(hit, EVERYTHING, true, {4, 0, 0}));
    EXPECT_NEAR(hit.distance, 5.5f, EPS);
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
        const size_t before = PhysicsWorld::Get().ColliderCount();
        RaycastHit hit;
        ASSERT_TRUE(CastForward(hit));
        c.hide(*box);
        Frame(); // deferred destruction happens at the end of the frame
        EXPECT_FALSE(CastForward(hit));
        EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), before - 1);
        if (c.show) {
            c.show(*box);
            EXPECT_TRUE(CastForward(hit));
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
    Ball("Triggered", {0, -1.5f, 0}, 0.2f)->isTrigger = true; // surface 1.3

    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), 2, EVERYTHING, found), 5);
    EXPECT_EQ(Names(found),
              (std::vector<std::string>{"HoldsCentreA", "HoldsCentreB", "Touching", "Triggered", "FarBox"}));
    Physics::OverlapSphere(Vector3::Zero(), 2, EVERYTHING, found, false);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"HoldsCentreA", "HoldsCentreB", "Touching", "FarBox"}));
}

TEST_F(PhysicsQueries, OverlapSphereFiltersByLayerAndReplacesTheList) {
    Ball("Shop", {0.5f, 0, 0}, 0.3f, LayerMask::BUILDING);
    Ball("Tree", {-0.5f, 0, 0}, 0.3f, LayerMask::BUILDING);
    Ball("Goblin", {0, 0, 0.5f}, 0.3f, LayerMask::ENEMY);
    std::vector<Collider*> found = {nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), 0.8f, LayerMask::GetMask({"Building"}), found), 2);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Shop", "Tree"}));
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), 0.8f, LayerMask::GetMask({"Water"}), found), 0);
    EXPECT_TRUE(found.empty());
}

TEST_F(PhysicsQueries, OverlapSphereCountsTouchingButNotNearlyTouching) {
    Ball("Neighbour", {2, 0, 0}, 1);
    std::vector<Collider*> found;
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), 1.01f, EVERYTHING, found), 1);
    EXPECT_EQ(Physics::OverlapSphere(Vector3::Zero(), 0.95f, EVERYTHING, found), 0)
        << "within the shapes' margins is not touching";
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
    EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), 1u);
}

TEST_F(PhysicsQueries, ATemplateHasNoShapeButEachCloneHasItsOwn) {
    SceneObject* prefab = Resources::CreateTemplate("test/Crate", "Crate");
    prefab->AddComponent<BoxCollider>()->size = {1, 1, 1};
    RaycastHit hit;
    EXPECT_FALSE(CastForward(hit)) << "templates never join the world";

    SceneObject* a = Instantiate(*prefab, {0, 0, 5}, Quaternion::Identity());
    SceneObject* b = Instantiate(*prefab, {0, 0, 8}, Quaternion::Identity());
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(hit.transform.Get(), &a->GetTransform());
    Destroy(a);
    Frame();
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(hit.transform.Get(), &b->GetTransform());
    EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), 1u);
}

TEST_F(PhysicsQueries, ASceneLoadTakesTheOldScenesShapesAndKeepsTheKeptOnes) {
    engine->GetSceneLoader().Register(0, "Empty", [] {});
    Box("Old", {0, 0, 5});
    KeepAcrossLoads(Box("Kept", {0, 0, 9})->GetSceneObject());
    SceneManager::LoadScene(0);
    Frame();
    RaycastHit hit;
    CastForward(hit);
    EXPECT_EQ(NameOf(hit), "Kept");
}

TEST_F(PhysicsQueries, ANewEngineStartsWithAWorldOfItsOwn) {
    Box("FromTheFirstEngine", {0, 0, 5});
    engine.reset();
    engine = std::make_unique<Engine>();
    RaycastHit hit;
    EXPECT_FALSE(CastForward(hit));
    EXPECT_EQ(PhysicsWorld::Get().ColliderCount(), 0u);
    Box("Fresh", {0, 0, 7});
    ASSERT_TRUE(CastForward(hit));
    EXPECT_EQ(NameOf(hit), "Fresh");
}

// --- named layers -------------------------------------------------------------------------------------

TEST(LayerMaskTest, NamedLayersHaveFixedNumbersAndMasks) {
    struct Case {
        const char* name;
        int layer;
    };
    const Case cases[] = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4},
                          {"UI", 5},      {"Building", 8},      {"Player", 9},         {"Enemy", 10},
                          {"Ground", 11}};
    for (const Case& c : cases) {
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
        EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
        EXPECT_EQ(LayerMask::GetMask({c.name}), 1 << c.layer) << c.name;
    }
    EXPECT_EQ(LayerMask::NameToLayer("building"), -1) << "names are exact";
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    EXPECT_EQ(LayerMask::GetMask({"Building", "Enemy"}), (1 << 8) | (1 << 10));
}

TEST(LayerMaskTest, UnknownNamesAddNothingAndAreReported) {
    LogCapture capture;
    Log::SetEcho(false);
    EXPECT_EQ(LayerMask::GetMask({"Building", "Dragons"}), 1 << 8);
    Log::SetEcho(true);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "'Dragons'"));
}

} // namespace
