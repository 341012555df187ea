// Building the navigation mesh from sources under a surface, on the real Recast and Detour.
#include "tests/platform/navigation/NavScene.h"

#include <string>
#include <vector>

namespace nav_test {
namespace {

using Surface = NavScene;

// Whether the mesh point nearest to `p` is p itself (it is walkable ground).
bool Walkable(NavigationSystem& navigation, Vector3 p) {
    // The search may return a point up to 0.5 away, so success alone would also accept spots just
    // outside the mesh. The flat distance below 0.05 is what rejects those. Height gets a looser
    // 0.2, since a voxelised surface need not lie exactly on the source's top.
    Vector3 onMesh;
    return navigation.SamplePosition(p, 0.5f, onMesh) && Flat(onMesh, p) < 0.05f &&
           std::abs(onMesh.y - p.y) < 0.2f;
}

TEST_F(Surface, OpenGroundIsWalkableAndAnObstacleIsKeptAnAgentRadiusAway) {
    Ground(20, 20);
    // The box spans -1 to 1 on x and z, so z = 2 is 1 from its face and z = 1.2 only 0.2. The
    // ground ends at 10, which leaves 0.2 beyond x = 9.8.
    Obstacle(0, 0, {2, 2, 2});
    ASSERT_TRUE(surface->Build());
    EXPECT_TRUE(surface->IsBuilt());
    EXPECT_GT(surface->PolygonCount(), 0u);

    EXPECT_TRUE(Walkable(Navigation(), {5, 0, 5}));
    EXPECT_TRUE(Walkable(Navigation(), {-8, 0, 3}));
    EXPECT_TRUE(Walkable(Navigation(), {0, 0, 2.0f})) << "a metre off the box's face, beyond the radius";
    EXPECT_FALSE(Walkable(Navigation(), {0, 0, 0})) << "inside the box";
    EXPECT_FALSE(Walkable(Navigation(), {0, 0, 1.2f})) << "closer to the box than an agent's radius";
    EXPECT_FALSE(Walkable(Navigation(), {9.8f, 0, 0})) << "closer to the ground's edge than the radius";
    // The nearest walkable point to the box's middle is off its side, at least a radius out.
    Vector3 nearest;
    ASSERT_TRUE(Navigation().SamplePosition({0, 0, 0.2f}, 3, nearest));
    // Taking the larger coordinate covers whichever side of the square box was picked: 1.4 is 0.4
    // clear of the face at 1.
    EXPECT_GE(std::max(std::abs(nearest.x), std::abs(nearest.z)), 1.4f) << nearest.x << ", " << nearest.z;
    EXPECT_NEAR(nearest.y, 0, 0.15f);
}

TEST_F(Surface, SourcesFollowTheirWorldPlacementAndTheLayerMask) {
    // The ground sits under a moved parent; a second slab on layer 3 is left out by the mask.
    SceneObject* holder = SceneObject::Create("Holder", &world->GetTransform());
    // Ground sets a local position of y = -0.5, so under this parent the slab's centre is at y =
    // 1.5, its top at y = 2, and it spans x from 25 to 35.
    holder->GetTransform().SetPosition({30, 2, 0});
    Ground(10, 10, holder);
    SceneObject* other = Ground(10, 10);
    other->SetLayer(3);
    surface->layerMask = ~(1 << 3);
    ASSERT_TRUE(surface->Build());
    EXPECT_TRUE(Walkable(Navigation(), {30, 2, 0})) << "the parent's offset is applied";
    EXPECT_TRUE(Walkable(Navigation(), {33, 2, -3}));
    Vector3 p;
    // The holder's slab starts 25 away, so a reach of 1 finds something here only if the masked
    // slab was built.
    EXPECT_FALSE(Navigation().SamplePosition({0, 0, 0}, 1, p)) << "the slab on the masked-out layer";

    surface->layerMask = ~0;
    ASSERT_TRUE(surface->Build());
    EXPECT_TRUE(Walkable(Navigation(), {0, 0, 0}));
}

TEST_F(Surface, AFailedBuildIsReportedAndKeepsThePreviousMesh) {
    struct Case {
        const char* name;
        void (*spoil)(NavScene&, SceneObject& ground, NavSurface& surface);
        const char* said;
    };
    // The radius case works by erosion: keeping 12 away from the edges of a ground that reaches
    // only 10 from its centre leaves nothing.
    const Case cases[] = {
        {"no source", [](NavScene&, SceneObject& g, NavSurface&) { g.SetActive(false); }, "no NavMeshSource"},
        {"masked out", [](NavScene&, SceneObject&, NavSurface& s) { s.layerMask = 0; }, "no NavMeshSource"},
        {"nothing walkable",
         [](NavScene&, SceneObject& g, NavSurface&) { g.GetComponent<NavMeshSource>()->walkable = false; },
         "walkable"},
        {"too steep for the slope",
         [](NavScene&, SceneObject& g, NavSurface&) {
             g.GetTransform().SetEulerAngles({60, 0, 0});
         },
         "walkable"},
        {"agent wider than the ground", [](NavScene&, SceneObject&, NavSurface& s) { s.agentRadius = 12; },
         "no walkable area"},
        {"bad cell size", [](NavScene&, SceneObject&, NavSurface& s) { s.cellSize = 0; }, "cellSize"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh world, so one case's damage cannot reach the next. Resetting
        // first destroys the old engine before the new one is made; a plain assignment would have
        // both alive at once. SetUp then replaces world and surface, which belonged to the old
        // engine.
        engine.reset();
        engine = std::make_unique<Engine>();
        SetUp();
        SceneObject* ground = Ground(20, 20);
        ASSERT_TRUE(surface->Build());
        NavAgent* agent = Agent("Walker", {-5, 0, 0});
        Frames(1);
        c.spoil(*this, *ground, *surface);
        LogCapture log;
        EXPECT_FALSE(surface->Build());
        bool reported = false;
        for (const LogEntry& e : log.Entries())
            reported |= e.level == LogLevel::Error && e.message.find(c.said) != std::string::npos;
        EXPECT_TRUE(reported) << "an error naming '" << c.said << "'";
        // The old mesh still carries the agent.
        EXPECT_TRUE(surface->IsBuilt());
        EXPECT_TRUE(agent->IsOnNavMesh());
        // The route is 10 units long and gets 4 seconds, or 240 frames.
        ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
        Seconds(4);
        EXPECT_LT(Flat(At(agent), {5, 0, 0}), 0.2f);
    }
}

TEST_F(Surface, WithoutAMeshAgentsWaitAndSetDestinationSaysNo) {
    Ground(20, 20);
    NavAgent* agent = Agent("Early", {-3, 0, 0});
    LogCapture log;
    EXPECT_FALSE(agent->SetDestination({3, 0, 0}));
    EXPECT_FALSE(agent->IsOnNavMesh());
    Frames(10);
    EXPECT_EQ(At(agent).x, -3);
    // Building places the waiting agent; destroying the surface takes the mesh away again.
    ASSERT_TRUE(surface->Build());
    // No frame runs between Build and this check, so the placement cannot wait for the agent's
    // next update.
    EXPECT_TRUE(agent->IsOnNavMesh());
    ASSERT_TRUE(agent->SetDestination({3, 0, 0}));
    Seconds(0.5f);
    const Vector3 midway = At(agent);
    EXPECT_GT(midway.x, -2.5f);
    // The agent has no parent, so it outlives the world object and its pointer stays usable below.
    Destroy(world);
    Frames(1);
    EXPECT_FALSE(agent->IsOnNavMesh());
    const Vector3 held = At(agent);
    Frames(30);
    EXPECT_EQ(At(agent).x, held.x) << "nothing moves it without a mesh";
}

} // namespace
} // namespace nav_test
