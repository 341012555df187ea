// Static triangle-mesh ground on the real Bullet world: bodies land and slide on it, queries find it,
// and it refuses to be part of a body.
#include "platform/physics/MeshCollider.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using testing_support::Near;

namespace {

// Sixty frames are one second of simulated time, which is how the frame counts below are to be
// read.
constexpr float FRAME = 1 / 60.0f;
const int EVERYTHING = LayerMask::EVERYTHING;

// Two squares side by side, each of two triangles: x in [-2, 0] at y = 0 (triangles 0 and 1) and
// x in [0, 2] at y = 1 (triangles 2 and 3), z in [-1, 1].
std::shared_ptr<Mesh> Step() {
    auto mesh = std::make_shared<Mesh>();
    // The squares share no vertices, and no wall joins them at x = 0. Each triangle is wound so
    // that the cross product of its first two edges points up: for triangle 0, (0, 0, 2) x (2, 0,
    // 2) = (0, 4, 0).
    mesh->vertices = {{-2, 0, -1}, {-2, 0, 1}, {0, 0, 1}, {0, 0, -1},
                      {0, 1, -1},  {0, 1, 1},  {2, 1, 1}, {2, 1, -1}};
    mesh->indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    // The arrays were filled directly, so the mesh has to be told that its content changed.
    mesh->MarkModified();
    return mesh;
}

class MeshColliders : public ::testing::Test {
protected:
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();

    // Some tests provoke errors on purpose, so echo is off while they run. TearDown turns it on
    // again even when an ASSERT leaves the test body early.
    void SetUp() override { Log::SetEcho(false); }
    void TearDown() override { Log::SetEcho(true); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine->RunFrame(FRAME);
    }
    // Adds no Rigidbody, which is what makes the mesh static ground. The collider shares the mesh
    // with the caller, so a test can get it back and edit it.
    static MeshCollider* Ground(std::shared_ptr<Mesh> mesh, Vector3 position = Vector3::Zero(),
                                Quaternion rotation = Quaternion::Identity(),
                                Vector3 scale = Vector3::One()) {
        SceneObject* object = SceneObject::Create("Ground");
        object->GetTransform().SetPositionAndRotation(position, rotation);
        object->GetTransform().SetLocalScale(scale);
        auto* collider = object->AddComponent<MeshCollider>();
        collider->SetMesh(std::move(mesh));
        return collider;
    }
    static Rigidbody* Ball(Vector3 position, float radius = 0.5f) {
        SceneObject* object = SceneObject::Create("Ball");
        object->GetTransform().SetPosition(position);
        object->AddComponent<SphereCollider>()->SetRadius(radius);
        return object->AddComponent<Rigidbody>();
    }
    // The box keeps its default size, with a half height of 0.5; the tilt test relies on that for
    // its heights.
    static Rigidbody* Crate(Vector3 position, Quaternion rotation) {
        SceneObject* object = SceneObject::Create("Crate");
        object->GetTransform().SetPositionAndRotation(position, rotation);
        object->AddComponent<BoxCollider>();
        return object->AddComponent<Rigidbody>();
    }
    // Reaches 100 units down. A miss returns false and also clears whatever an earlier cast left
    // in hit.
    static bool CastDown(Vector3 from, RaycastHit& hit, int mask = EVERYTHING) {
        return Physics::Raycast(from, Vector3::Down(), 100, mask, hit);
    }
    static Vector3 PositionOf(const Component* c) { return c->GetTransform().Position(); }
};

TEST_F(MeshColliders, BallsDroppedOnAMeshFloorRestOnItsTopWhereverTheyLand) {
    // A subdivided floor raised to y = 2: the balls land on different triangles, one across an edge.
    Ground(Mesh::Plane(20, 20, 4), {0, 2, 0});
    std::vector<Rigidbody*> balls;
    for (Vector3 at : {Vector3{0.3f, 6, 0.7f}, Vector3{5, 5, 0}, Vector3{-7, 4, -6}, Vector3{2.5f, 3, 2.5f}})
        balls.push_back(Ball(at));

    Frames(300);
    for (Rigidbody* ball : balls) {
        SCOPED_TRACE(testing::Message() << "ball from " << PositionOf(ball));
        // The floor at 2 plus the radius of 0.5 gives 2.5. Five seconds leave time for the highest
        // drop, from y = 6, to land and settle.
        EXPECT_NEAR(PositionOf(ball).y, 2.5f, 0.03f) << "on the floor's top, neither in it nor through it";
        EXPECT_LT(ball->Velocity().Magnitude(), 0.05f);
    }
    EXPECT_NEAR(PositionOf(balls[0]).x, 0.3f, 0.05f) << "a flat floor does not push it sideways";
}

TEST_F(MeshColliders, ACrateOnATiltedMeshSlidesDownAlongItsSurface) {
    const Quaternion tilt = Quaternion::Euler(0, 0, 35);
    Ground(Mesh::Plane(30, 6, 6), Vector3::Zero(), tilt); // many inner edges to slide over
    const Vector3 normal = tilt * Vector3::Up();
    // Taking the part along the normal out of straight down leaves the direction within the
    // surface in which gravity pulls.
    const Vector3 downhill = (Vector3::Down() - normal * Vector3::Dot(Vector3::Down(), normal)).Normalized();
    // The slope passes through the origin, so a dot product with the normal is the height above
    // it. The crate's centre starts at 0.55, a gap of 0.05 under its lower face, and 8 units
    // uphill of the middle, which leaves room to slide.
    const Vector3 start = normal * 0.55f - downhill * 8;
    Rigidbody* crate = Crate(start, tilt);

    // Starts above the crate's first height of 0.55, so the first frame replaces it. Checking
    // every frame catches a crate that sinks in and is pushed out again before the end.
    float lowest = 1;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        lowest = std::min(lowest, Vector3::Dot(PositionOf(crate), normal));
    }
    const Vector3 moved = PositionOf(crate) - start;
    // Friction takes some of it: about 1.8 m in the second.
    EXPECT_GT(Vector3::Dot(moved, downhill), 1.4f) << "it slid down the slope";
    EXPECT_GT(lowest, 0.45f) << "never sinking into the surface";
    EXPECT_NEAR(Vector3::Dot(PositionOf(crate), normal), 0.5f, 0.03f) << "on the surface at the end";
    // The triangles' inner edges neither turn it nor push it sideways.
    EXPECT_NEAR(PositionOf(crate).z, 0, 0.03f);
    // A quaternion and its negative are the same rotation, hence the absolute value. A dot of
    // 0.999 allows a turn of about 5 degrees.
    EXPECT_GT(std::fabs(Quaternion::Dot(crate->GetTransform().Rotation(), tilt)), 0.999f);
}

TEST_F(MeshColliders, RaysHitTheTriangleUnderThemWithItsIndexPointAndNormal) {
    struct Case {
        const char* name;
        Vector3 position, scale;
        Vector3 from;     // cast straight down from here
        // The "moved" ray falls exactly on the diagonal shared by triangles 2 and 3, so either
        // answer is right.
        int triangles[2]; // either triangle of the square hit
        float y;          // where
    };
    // Scale applies before position. With scale (2, 3, 2) at (10, 5, 0) the high square covers x
    // 10 to 14 at y = 1 * 3 + 5 = 8, and z = 1.5 is inside only because z is doubled too.
    const Case cases[] = {
        {"low square", Vector3::Zero(), Vector3::One(), {-1.5f, 10, 0.2f}, {0, 1}, 0},
        {"high square", Vector3::Zero(), Vector3::One(), {1.5f, 10, -0.2f}, {2, 3}, 1},
        {"moved", {10, 5, 0}, Vector3::One(), {11, 10, 0}, {2, 3}, 6},
        {"scaled", {10, 5, 0}, {2, 3, 2}, {13, 10, 1.5f}, {2, 3}, 8},
        {"scaled, low side", {10, 5, 0}, {2, 3, 2}, {7, 10, 0}, {0, 1}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshCollider* ground = Ground(Step(), c.position, Quaternion::Identity(), c.scale);
        RaycastHit hit;
        ASSERT_TRUE(CastDown(c.from, hit));
        EXPECT_EQ(hit.collider.Get(), ground);
        EXPECT_TRUE(hit.triangleIndex == c.triangles[0] || hit.triangleIndex == c.triangles[1])
            << "triangle " << hit.triangleIndex;
        EXPECT_NEAR(hit.point.y, c.y, 1e-3f);
        EXPECT_TRUE(Near(hit.normal, Vector3::Up(), 1e-3f)) << "facing the ray";
        // Removed at once, so that the next case's ray can meet only its own ground.
        DestroyImmediate(&ground->GetSceneObject());
    }

    // From below, the same triangle faces the ray the other way; beside the mesh nothing is hit.
    Ground(Step());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3{1, -5, 0}, Vector3::Up(), 100, EVERYTHING, hit));
    EXPECT_NEAR(hit.point.y, 1, 1e-3f);
    EXPECT_TRUE(Near(hit.normal, Vector3::Down(), 1e-3f));
    EXPECT_FALSE(CastDown({5, 10, 0}, hit));
    // The hit from below was still stored here, so this shows that the miss emptied it.
    EXPECT_FALSE(hit);
    // Other shapes keep reporting no triangle.
    SceneObject* box = SceneObject::Create("Box");
    box->GetTransform().SetPosition({5, 0, 0});
    box->AddComponent<BoxCollider>();
    ASSERT_TRUE(CastDown({5, 10, 0}, hit));
    EXPECT_EQ(hit.triangleIndex, -1);
}

TEST_F(MeshColliders, OverlapSphereAndLayerMasksFindItAsTheyFindOtherShapes) {
    constexpr int GROUND = 11;
    MeshCollider* ground = Ground(Step());
    ground->GetSceneObject().SetLayer(GROUND);
    std::vector<Collider*> found;
    // The sphere's centre is 0.2 above the square at y = 1, within its radius of 0.25. In the next
    // two checks the gap is 0.5 and nothing is found.
    EXPECT_EQ(Physics::OverlapSphere({1, 1.2f, 0}, 0.25f, EVERYTHING, found), 1)
        << "touching the high square";
    EXPECT_EQ(found[0], ground);
    EXPECT_EQ(Physics::OverlapSphere({1, 1.5f, 0}, 0.25f, EVERYTHING, found), 0) << "above it";
    EXPECT_EQ(Physics::OverlapSphere({-1, 0.5f, 0}, 0.25f, EVERYTHING, found), 0) << "above the low one";
    // The same sphere as the first one, with only the ground's layer bit cleared from the mask.
    EXPECT_EQ(Physics::OverlapSphere({1, 1.2f, 0}, 0.25f, ~(1 << GROUND), found), 0);

    RaycastHit hit;
    EXPECT_FALSE(CastDown({1, 10, 0}, hit, ~(1 << GROUND)));
    EXPECT_TRUE(CastDown({1, 10, 0}, hit, 1 << GROUND));
    // Moving the ground moves what the queries see, without a step.
    ground->GetTransform().SetPosition({0, 3, 0});
    // No frame runs between the move and this cast. The high square is now at 1 + 3 = 4.
    ASSERT_TRUE(CastDown({1, 10, 0}, hit));
    EXPECT_NEAR(hit.point.y, 4, 1e-3f);
}

TEST_F(MeshColliders, AnotherMeshOrAnEditedOneReplacesTheShapeAndAnEmptyOneLeavesTheWorld) {
    MeshCollider* ground = Ground(Step());
    RaycastHit hit;
    ASSERT_TRUE(CastDown({1, 10, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1, 1e-3f);

    // The same mesh edited in place and set again is read again.
    std::shared_ptr<Mesh> mesh = ground->GetMesh();
    for (Vector3& v : mesh->vertices)
        v.y += 2;
    mesh->MarkModified();
    // The pointer is the one the collider already holds, so setting it must not be taken for no
    // change: the high square goes from 1 to 3.
    ground->SetMesh(mesh);
    ASSERT_TRUE(CastDown({1, 10, 0}, hit));
    EXPECT_NEAR(hit.point.y, 3, 1e-3f);

    ground->SetMesh(Mesh::Plane(2, 2));
    // The new plane reaches 1 unit each way from the origin, so x = 0.5 is on it and x = 1.5,
    // which the old mesh covered, is not.
    ASSERT_TRUE(CastDown({0.5f, 10, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    EXPECT_FALSE(CastDown({1.5f, 10, 0}, hit)) << "the new mesh is smaller";

    LogCapture capture;
    // A null mesh and one without triangles behave alike: no shape in the world and no error.
    for (const auto& empty : {std::shared_ptr<Mesh>(), std::make_shared<Mesh>()}) {
        ground->SetMesh(empty);
        EXPECT_FALSE(CastDown({0.5f, 10, 0}, hit));
        Rigidbody* ball = Ball({0.5f, 2, 0});
        Frames(60);
        EXPECT_LT(PositionOf(ball).y, -1) << "nothing to land on";
        DestroyImmediate(&ball->GetSceneObject());
    }
    EXPECT_EQ(capture.Count(LogLevel::Error), 0) << "no mesh is no misuse";

    auto broken = Step();
    // The mesh has eight vertices, so 99 is out of range. One bad index keeps the whole mesh out,
    // although its other three triangles are valid.
    broken->indices.back() = 99;
    ground->SetMesh(broken);
    EXPECT_FALSE(CastDown({1, 10, 0}, hit));
    EXPECT_GE(capture.Count(LogLevel::Error), 1) << "the broken mesh is reported";

    ground->SetMesh(Step());
    EXPECT_TRUE(CastDown({1, 10, 0}, hit)) << "a good mesh brings it back";
}

TEST_F(MeshColliders, OnOrUnderABodyItIsReportedOnceAndStaysOutUntilTheBodyIsGone) {
    for (const bool onChild : {false, true}) {
        SCOPED_TRACE(onChild ? "under the body" : "on the body");
        MeshCollider* ground = Ground(Mesh::Plane(20, 20), {0, -3, 0}); // catches what falls
        SceneObject* root = SceneObject::Create("Raft");
        root->GetTransform().SetPosition({0, 2, 0});
        root->AddComponent<SphereCollider>()->SetRadius(0.25f);
        Rigidbody* body = root->AddComponent<Rigidbody>();
        SceneObject* holder = root;
        if (onChild) {
            holder = SceneObject::Create("Deck", &root->GetTransform());
            holder->GetTransform().SetLocalPosition({0, 0.5f, 0});
        }

        LogCapture capture;
        auto* deck = holder->AddComponent<MeshCollider>();
        deck->SetMesh(Mesh::Plane(4, 4));
        Frames(60);
        // The count of one below covers both SetMesh calls and all 120 frames.
        deck->SetMesh(Mesh::Plane(6, 6)); // a change while still misplaced says nothing new
        Frames(60);
        ASSERT_EQ(capture.Count(LogLevel::Error), 1);
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "static only"));
        EXPECT_EQ(capture.Entries()[0].contextName, holder->name);

        std::vector<Collider*> found;
        // On the body, this point is the centre of its own sphere, which may rightly be found.
        // Only the deck is counted, instead of expecting an empty result.
        Physics::OverlapSphere(PositionOf(deck), 0.1f, EVERYTHING, found);
        EXPECT_EQ(std::count(found.begin(), found.end(), deck), 0) << "the queries never see it";
        // The ground at -3 plus the ball's radius of 0.25. A deck taking part in the body would
        // make it rest elsewhere.
        EXPECT_NEAR(PositionOf(body).y, -2.75f, 0.05f) << "the body fell as its ball alone, onto the ground";

        // Without the body it is an ordinary static ground where it now is.
        DestroyImmediate(body);
        RaycastHit hit;
        // Cast at x = 1, z = 1 to pass beside the ball, whose radius is 0.25. The deck lies above
        // the ground plane there and reaches 3 units each way, so it is the first thing hit.
        ASSERT_TRUE(CastDown({1, 10, 1}, hit));
        EXPECT_EQ(hit.collider.Get(), deck);
        EXPECT_EQ(capture.Count(LogLevel::Error), 1);
        DestroyImmediate(root);
        DestroyImmediate(&ground->GetSceneObject());
    }
}

} // namespace
