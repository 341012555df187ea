// Agents of the one crowd walking the real Detour mesh, played through frames.
#include "tests/platform/navigation/NavScene.h"

#include <algorithm>
#include <string>
#include <vector>

namespace nav_test {
namespace {

using Agents = NavScene;

// Distance from p to the box footprint centred at (x, z) with half sizes (hx, hz); negative inside.
float ToBox(Vector3 p, float x, float z, float hx, float hz) {
    // Signed distance past the box's faces on each axis: positive outside them, negative between
    // them.
    const float dx = std::abs(p.x - x) - hx, dz = std::abs(p.z - z) - hz;
    // Only the positive parts count, so a point beside a face is measured straight to it and one
    // past a corner by the diagonal. With half sizes (4, 0.5) at the origin, (5, 0, 1.5) gives dx
    // = 1 and dz = 1, hence about 1.41.
    const float outside = std::hypot(std::max(dx, 0.0f), std::max(dz, 0.0f));
    // Inside, both parts are negative or zero and the larger one belongs to the nearest face: (0,
    // 0, 0.2) in the same box gives max(-4, -0.3) = -0.3.
    return outside > 0 ? outside : std::max(dx, dz);
}

// Samples every frame of a twelve-second walk, since the end position alone could not show a cut
// through the wall or a burst over the speed limit. The rest position is checked afterwards.
TEST_F(Agents, AnAgentWalksAroundAWallAndStopsAtItsStoppingDistance) {
    Ground(30, 30);
    Obstacle(0, 0, {8, 2, 1}); // a wall across the straight line
    ASSERT_TRUE(surface->Build());
    NavAgent* agent = Agent("Walker", {0, 0, -6}, 1.5f);
    const Vector3 goal{0, 0, 6};
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_TRUE(agent->HasPath());

    float closestToWall = 100, widest = 0, fastest = 0;
    for (int i = 0; i < 60 * 12; ++i) {
        Frames(1);
        const Vector3 p = At(agent);
        closestToWall = std::min(closestToWall, ToBox(p, 0, 0, 4, 0.5f));
        widest = std::max(widest, std::abs(p.x));
        fastest = std::max(fastest, agent->Velocity().Magnitude());
        EXPECT_NEAR(p.y, 0, 0.15f) << "on the ground's top at frame " << i;
    }
    EXPECT_GT(widest, 4) << "went round the wall's end";
    EXPECT_GT(closestToWall, agent->radius - 0.15f) << "never cut through the wall";
    EXPECT_LE(fastest, agent->speed + 0.01f);
    // Without this lower bound an agent that crawls all the way would pass the limit above.
    EXPECT_GT(fastest, agent->speed * 0.9f);

    const float left = Flat(At(agent), goal);
    EXPECT_LE(left, 1.5f + 0.1f) << "within its stopping distance";
    EXPECT_GE(left, 1.5f - 0.4f) << "brakes so it comes to rest at the stopping distance, not on the goal";
    EXPECT_TRUE(agent->HasArrived());
    EXPECT_TRUE(agent->HasPath());
    EXPECT_LT(agent->Velocity().Magnitude(), 0.01f);
    // Zero once arrived, although the goal itself is still over a metre away.
    EXPECT_EQ(agent->RemainingDistance(), 0);
    // Facing where it walked last: towards the goal, roughly.
    EXPECT_GT(Vector3::Dot(agent->GetTransform().Forward(), (goal - At(agent)).Normalized()), 0.3f);
}

TEST_F(Agents, RemainingDistanceFollowsThePathNotTheStraightLine) {
    Ground(30, 30);
    Obstacle(0, 0, {8, 2, 1});
    ASSERT_TRUE(surface->Build());
    NavAgent* agent = Agent("Walker", {0, 0, -3});
    ASSERT_TRUE(agent->SetDestination({0, 0, 3}));
    Frames(3);
    const float remaining = agent->RemainingDistance();
    // The wall's end plus a radius of 0.5 lies at x = 4.5, so each half of the way is hypot(4.5,
    // 3), about 5.4 m. The check asks for more than 9.8 m, where the straight line is only 6.
    EXPECT_GT(remaining, 2 * std::hypot(4.5f, 3.0f) - 1) << "round the wall's end and back";
    Seconds(1);
    EXPECT_LT(agent->RemainingDistance(), remaining - 2.5f) << "shrinks as it walks";
}

TEST_F(Agents, TwentySentToOnePointSettleAroundItWithoutOverlapOrJitter) {
    Ground(40, 40);
    Obstacle(0, -8, {2, 2, 2});
    ASSERT_TRUE(surface->Build());
    std::vector<NavAgent*> crowd;
    for (int i = 0; i < 20; ++i)
        crowd.push_back(Agent("Enemy", {-6.0f + (i % 5) * 3.0f, 0, -15.0f + (i / 5) * 1.5f}, 1.0f));
    const Vector3 goal{0, 0, 4};
    for (NavAgent* a : crowd)
        ASSERT_TRUE(a->SetDestination(goal));

    Seconds(14);
    std::vector<Vector3> before;
    for (NavAgent* a : crowd)
        before.push_back(At(a));
    Seconds(1);

    float nearest = 100, farthest = 0, moved = 0;
    for (size_t i = 0; i < crowd.size(); ++i) {
        const Vector3 p = At(crowd[i]);
        moved = std::max(moved, Flat(p, before[i]));
        nearest = std::min(nearest, Flat(p, goal));
        farthest = std::max(farthest, Flat(p, goal));
        // Arrival must hold for the outer agents too, which the pile keeps beyond the stopping
        // distance.
        EXPECT_TRUE(crowd[i]->HasArrived()) << "agent " << i << " at " << p.x << ", " << p.z;
        EXPECT_LT(crowd[i]->Velocity().Magnitude(), 0.05f) << "agent " << i;
        for (size_t j = 0; j < i; ++j)
            EXPECT_GE(Flat(p, At(crowd[j])), 2 * 0.5f - 0.1f) << "agents " << i << " and " << j << " overlap";
    }
    EXPECT_LT(moved, 0.01f) << "positions hold still over the last second";
    EXPECT_GT(nearest, 1.0f - 0.3f) << "nobody is pushed into the stopping circle";
    EXPECT_LT(nearest, 1.0f + 0.2f) << "the first ones stop at the stopping distance";
    EXPECT_LT(farthest, 6.0f) << "a pile of contacts, not a queue (twenty in a file reach ten metres)";
    EXPECT_EQ(Navigation().GetCounts().avoiding, 0u) << "stopped agents sample no avoidance";
}

// Two agents walk head-on in nearly the same lane, and how far each leaves its own line tells who
// gave way. A lower avoidancePriority is more important: at 0 against 99 the eastbound one holds
// its line and the westbound one swerves, and at 50 each they both do.
TEST_F(Agents, AnAgentGivesWayOnlyToEqualOrMoreImportantOnes) {
    struct Case {
        int eastbound, westbound;
        bool eastYields, westYields;
    };
    const Case cases[] = {{0, 99, false, true}, {99, 0, true, false}, {50, 50, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("priorities " + std::to_string(c.eastbound) + " / " + std::to_string(c.westbound));
        // The old engine must be gone before the next is made; assigning the new one directly
        // would have both alive for a moment.
        engine.reset();
        engine = std::make_unique<Engine>();
        // world and surface point into the destroyed engine until SetUp creates them anew.
        SetUp();
        Ground(30, 12);
        ASSERT_TRUE(surface->Build());
        // The lanes lie only 0.1 m apart, far less than two radii, so the agents cannot pass
        // without someone stepping aside.
        NavAgent* east = Agent("East", {-8, 0, 0.05f});
        NavAgent* west = Agent("West", {8, 0, -0.05f});
        east->avoidancePriority = c.eastbound;
        west->avoidancePriority = c.westbound;
        ASSERT_TRUE(east->SetDestination({8, 0, 0.05f}));
        ASSERT_TRUE(west->SetDestination({-8, 0, -0.05f}));
        float eastSway = 0, westSway = 0, closest = 100;
        for (int i = 0; i < 60 * 7; ++i) {
            Frames(1);
            eastSway = std::max(eastSway, std::abs(At(east).z - 0.05f));
            westSway = std::max(westSway, std::abs(At(west).z + 0.05f));
            closest = std::min(closest, Flat(At(east), At(west)));
        }
        // Compared as booleans, so a sway where none is expected fails just as a missing one does.
        EXPECT_EQ(eastSway > 0.25f, c.eastYields) << "eastbound swayed " << eastSway;
        EXPECT_EQ(westSway > 0.25f, c.westYields) << "westbound swayed " << westSway;
        EXPECT_GT(closest, 0.8f) << "they passed without walking through each other";
        EXPECT_LT(Flat(At(east), {8, 0, 0}), 0.3f);
        EXPECT_LT(Flat(At(west), {-8, 0, 0}), 0.3f);
    }
}

TEST_F(Agents, RebuildingKeepsAgentsWhereTheyAreAndTheirPaths) {
    Ground(30, 30);
    ASSERT_TRUE(surface->Build());
    std::vector<NavAgent*> walkers;
    for (int i = 0; i < 6; ++i) {
        walkers.push_back(Agent("Walker", {-10, 0, -5.0f + 2 * i}));
        ASSERT_TRUE(walkers.back()->SetDestination({10, 0, -5.0f + 2 * i}));
    }
    NavAgent* standing = Agent("Standing", {5, 0, 10});
    Seconds(1.5f);
    std::vector<Vector3> before;
    for (NavAgent* w : walkers)
        before.push_back(At(w));

    // A new block lands on the standing agent's spot; the walkers' lane stays open.
    Obstacle(5, 10, {3, 2, 3});
    ASSERT_TRUE(surface->Build());
    Frames(1);
    for (size_t i = 0; i < walkers.size(); ++i) {
        EXPECT_LT(Flat(At(walkers[i]), before[i]), 0.2f) << "walker " << i << " did not jump";
        // One frame is enough to show progress, with no new SetDestination after the rebuild.
        EXPECT_GT(At(walkers[i]).x, before[i].x) << "walker " << i << " keeps walking";
    }
    // The agent stood at the block's centre, where ToBox gives -1.5; now it must be outside by at
    // least 0.3 m.
    EXPECT_GE(ToBox(At(standing), 5, 10, 1.5f, 1.5f), 0.3f) << "moved off the block onto the new mesh";
    EXPECT_LT(ToBox(At(standing), 5, 10, 1.5f, 1.5f), 1.5f) << "to the nearest free ground";
    Seconds(6);
    for (size_t i = 0; i < walkers.size(); ++i)
        EXPECT_LT(Flat(At(walkers[i]), {10, 0, -5.0f + 2 * i}), 0.3f) << "walker " << i;
}

// Every group of four loses one agent at once, one through the deferred Destroy and one by
// disabling, and keeps the fourth. From then on only the entries at offsets 2 and 3 may be used,
// as the first two point to destroyed objects.
TEST_F(Agents, DestroyingAndDisablingAgentsMidWalkIsSafeAndFreesTheirPlace) {
    Ground(40, 40);
    ASSERT_TRUE(surface->Build());
    std::vector<NavAgent*> all;
    for (int i = 0; i < 40; ++i) {
        all.push_back(Agent("Walker", {-15.0f + (i % 10) * 1.5f, 0, -15.0f + (i / 10) * 1.5f}, 0.5f));
        ASSERT_TRUE(all.back()->SetDestination({8, 0, 8}));
    }
    Seconds(1);
    // Gone in every way while neighbours still steer around them.
    for (int i = 0; i < 40; i += 4) {
        DestroyImmediate(&all[static_cast<size_t>(i)]->GetSceneObject());
        Destroy(&all[static_cast<size_t>(i) + 1]->GetSceneObject());
        all[static_cast<size_t>(i) + 2]->SetEnabled(false);
    }
    // The queued Destroy calls need the frame to take effect before the count is read.
    Frames(1);
    EXPECT_EQ(Navigation().GetCounts().agents, 10u) << "three of every four left the crowd";
    const Vector3 parked = At(all[2]);
    // Newcomers take the freed places and walk their own way.
    std::vector<NavAgent*> late;
    for (int i = 0; i < 20; ++i) {
        late.push_back(Agent("Late", {10.0f + (i % 5), 0, -15.0f + (i / 5)}));
        ASSERT_TRUE(late.back()->SetDestination({-10, 0, -10}));
    }
    Seconds(12);
    EXPECT_EQ(At(all[2]).x, parked.x) << "a disabled agent stays put";
    EXPECT_FALSE(all[2]->IsOnNavMesh());
    for (int i = 0; i < 40; i += 4)
        EXPECT_TRUE(all[static_cast<size_t>(i) + 3]->HasArrived()) << "survivor " << i + 3;
    // They start more than 20 m from this point, so 6 m leaves room for a pile but not for
    // standing still.
    for (NavAgent* a : late)
        EXPECT_LT(Flat(At(a), {-10, 0, -10}), 6) << "newcomers walked their own way";
    all[2]->SetEnabled(true);
    // Checked without a frame between, so enabling alone puts it back on the mesh.
    EXPECT_TRUE(all[2]->IsOnNavMesh());
    Seconds(16);
    EXPECT_TRUE(all[2]->HasArrived()) << "re-enabled, it finishes its walk";
}

TEST_F(Agents, TheCrowdGrowsInsteadOfDroppingAgents) {
    Ground(40, 40);
    ASSERT_TRUE(surface->Build());
    std::vector<NavAgent*> many;
    // Fifteen to a row, ten rows; each goal keeps the agent's x and mirrors its z, so agent 0 goes
    // from z = -18 to 18 and agent 149 from -6.3 to 6.3. No two agents share a goal.
    for (int i = 0; i < 150; ++i) {
        many.push_back(Agent("Many", {-18.0f + (i % 15) * 1.3f, 0, -18.0f + (i / 15) * 1.3f}));
        ASSERT_TRUE(many.back()->SetDestination({-18.0f + (i % 15) * 1.3f, 0, 18.0f - (i / 15) * 1.3f}));
    }
    Frames(1);
    EXPECT_EQ(Navigation().GetCounts().agents, 150u);
    EXPECT_GE(Navigation().GetCounts().crowdCapacity, 150u);
    Seconds(1);
    for (size_t i = 0; i < many.size(); ++i)
        ASSERT_GT(many[i]->Velocity().Magnitude(), 0.5f) << "agent " << i << " walks after the growth";
}

TEST_F(Agents, MovingTheTransformPlacesTheAgentThere) {
    Ground(30, 30);
    ASSERT_TRUE(surface->Build());
    NavAgent* agent = Agent("Walker", {-10, 0, 0});
    ASSERT_TRUE(agent->SetDestination({10, 0, 0}));
    Seconds(1);
    // Set on the transform, not through Warp, so the agent has to notice the change by the next
    // frame.
    agent->GetTransform().SetPosition({0, 3, 8}); // in the air: it lands on the mesh below
    Frames(1);
    EXPECT_NEAR(At(agent).y, 0, 0.15f);
    EXPECT_LT(Flat(At(agent), {0, 0, 8}), 0.3f);
    Seconds(5);
    EXPECT_LT(Flat(At(agent), {10, 0, 0}), 0.3f) << "and walks on from there";
}

// An agent spawned off the mesh must never stand for ever where nothing can reach it.
TEST_F(Agents, AnAgentPlacedOffTheMeshGoesToItsNearestPointOrWaitsForOneAndSaysSoOnce) {
    struct Case {
        const char* name;
        Vector3 start;
        bool placedAtOnce;
        int warnings;
    };
    // The ground spans x and z from -10 to 10; its walkable edge lies an agent's radius inside that.
    const Case cases[] = {
        {"on it", {0, 0, 0}, true, 0},
        {"just past the edge", {10.8f, 0, 0}, true, 0},
        {"well past the edge", {16, 0, 3}, true, 1},
        {"out of reach", {40, 0, 0}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset(); // one engine at a time
        engine = std::make_unique<Engine>();
        world = SceneObject::Create("World");
        surface = world->AddComponent<NavSurface>();
        Ground(20, 20);
        ASSERT_TRUE(surface->Build());
        // Opened before the agent exists and anew for each case, so it counts that agent's
        // warnings from zero.
        LogCapture log;
        NavAgent* agent = Agent("Walker", c.start);
        Frames(30);
        EXPECT_EQ(agent->IsOnNavMesh(), c.placedAtOnce);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        if (c.placedAtOnce) {
            EXPECT_LT(std::abs(At(agent).x), 10.0f);
            ASSERT_TRUE(agent->SetDestination({-5, 0, -5}));
            Seconds(6);
            EXPECT_LT(Flat(At(agent), {-5, 0, -5}), 0.3f) << "and walks from there";
            continue;
        }
        // A mesh that reaches it later takes it in.
        SceneObject* far = Ground(20, 20);
        // The second slab spans x = 30 to 50, which puts the waiting agent at its middle.
        far->GetTransform().SetLocalPosition({40, -0.5f, 0});
        ASSERT_TRUE(surface->Build());
        Frames(1);
        EXPECT_TRUE(agent->IsOnNavMesh());
        EXPECT_EQ(log.Count(LogLevel::Warning), 1) << "reported once, not each frame";
    }
}

TEST_F(Agents, RepeatedDestinationsAreNotAskedAgainAndStoppedAgentsHold) {
    Ground(30, 30);
    ASSERT_TRUE(surface->Build());
    NavAgent* agent = Agent("Walker", {-8, 0, 0}, 0.5f);
    const size_t requests = Navigation().GetCounts().moveRequests;
    // The z of the goal cycles through 0, 0.001 and 0.002, so a test for exact equality would ask
    // again in every frame; differences this small must count as the same point.
    for (int i = 0; i < 120; ++i) {
        ASSERT_TRUE(agent->SetDestination({8, 0, 0.001f * (i % 3)}));
        Frames(1);
    }
    EXPECT_EQ(Navigation().GetCounts().moveRequests - requests, 1u);

    agent->isStopped = true;
    // The first half second is for braking; the hold is measured over the next.
    Frames(30);
    const Vector3 held = At(agent);
    EXPECT_LT(agent->Velocity().Magnitude(), 0.01f) << "braked";
    Frames(30);
    EXPECT_LT(Flat(At(agent), held), 0.001f);
    agent->isStopped = false;
    Seconds(4);
    EXPECT_TRUE(agent->HasArrived());
    agent->ResetPath();
    EXPECT_FALSE(agent->HasPath());

    // A point asked again after a reset is a new walk, not a repeat.
    ASSERT_TRUE(agent->SetDestination({-8, 0, 0}));
    Seconds(1);
    agent->ResetPath();
    Seconds(1);
    const Vector3 dropped = At(agent);
    EXPECT_GT(Flat(dropped, {-8, 0, 0}), 5) << "stopped on the way";
    ASSERT_TRUE(agent->SetDestination({-8, 0, 0}));
    Seconds(6);
    EXPECT_TRUE(agent->HasArrived());
    EXPECT_LT(Flat(At(agent), {-8, 0, 0}), 0.5f + 0.2f);
}

TEST_F(Agents, ACopiedAgentJoinsTheCrowdWithItsSettings) {
    Ground(30, 30);
    ASSERT_TRUE(surface->Build());
    NavAgent* original = Agent("Original", {-5, 0, 0});
    original->speed = 1;
    ASSERT_TRUE(original->SetDestination({5, 0, 0}));
    // Copied after speed and destination are set, so both must come along.
    NavAgent* copy = Instantiate(*original);
    copy->GetTransform().SetPosition({-5, 0, 3});
    Seconds(2);
    EXPECT_TRUE(copy->IsOnNavMesh());
    // At 1 m/s it has covered about 2 of some 10 m, so it is still at full pace.
    EXPECT_NEAR(copy->Velocity().Magnitude(), 1, 0.05f) << "its own speed, copied";
    EXPECT_NEAR(copy->Destination().x, 5, 0.01f);
}

} // namespace
} // namespace nav_test
