// Many agents sent to one destination move as a horde: one distance field, a pile of contacts at the
// goal, and the NavAgent they always were (isStopped, Warp, ResetPath, RemainingDistance).
#include "tests/platform/navigation/NavScene.h"

#include <algorithm>
#include <vector>

namespace nav_test {
namespace {

// Sends sixty agents to one goal and checks, through the navigation counters and the agents'
// positions, that they share a field, pile up at the goal and still obey their own calls. Spawn
// fills horde, and the tests play at least one frame before they read a counter. Where only later
// work matters, a count taken after the first frame serves as the baseline. The pointers in horde
// are borrowed from the scene, so a test that destroys agents must also drop their entries.
class Hordes : public NavScene {
protected:
    std::vector<NavAgent*> horde;

    // `count` agents in rows west of a wall that stands between them and `goal`.
    void Spawn(int count, const Vector3& goal, float stoppingDistance = 1) {
        for (int i = 0; i < count; ++i) {
            // Six to a row, 1.2 m apart: agent 0 starts at (-16, -9) and agent 59 at (-10, 1.8),
            // column 5 of row 9.
            horde.push_back(
                Agent("Enemy", {-16.0f + (i % 6) * 1.2f, 0, -9.0f + (i / 6) * 1.2f}, stoppingDistance));
            ASSERT_TRUE(horde.back()->SetDestination(goal));
        }
    }
    // Compares each pair once; with fewer than two agents it returns 1e9.
    float ClosestPair() const {
        float closest = 1e9f;
        for (size_t i = 0; i < horde.size(); ++i)
            for (size_t j = i + 1; j < horde.size(); ++j)
                closest = std::min(closest, Flat(At(horde[i]), At(horde[j])));
        return closest;
    }
};

TEST_F(Hordes, AHordeGoesRoundAWallAndSettlesInAPileAtItsGoal) {
    Ground(40, 40);
    Obstacle(0, 0, {1, 2, 16}); // from z = -8 to 8
    ASSERT_TRUE(surface->Build());
    const Vector3 goal{8, 0, 0};
    Spawn(60, goal);
    Frames(1);
    EXPECT_EQ(Navigation().GetCounts().inHordes, 60u);
    // Taken once the field for this goal exists, so the later comparison catches rebuilds during
    // the walk.
    const size_t builds = Navigation().GetCounts().fieldBuilds;
    // The straight line is about 25.6 m, hypot(24, 9), so the agent must report over 27.6 m.
    EXPECT_GT(horde[0]->RemainingDistance(), Flat(At(horde[0]), goal) + 2) << "round the wall, not through";
    float closestToWall = 1e9f;
    for (int frame = 0; frame < 60 * 25; ++frame) {
        Frames(1);
        for (NavAgent* a : horde) {
            const Vector3 p = At(a);
            // Beyond the wall's ends an agent may cross x = 0, so only those alongside it, with z
            // between -8 and 8, are measured from its face at 0.5.
            if (std::abs(p.z) < 8) closestToWall = std::min(closestToWall, std::abs(p.x) - 0.5f);
        }
    }
    EXPECT_GT(closestToWall, 0.5f - 0.2f) << "nobody cut through the wall";
    EXPECT_EQ(Navigation().GetCounts().fieldBuilds, builds) << "one field for the whole horde";
    std::vector<Vector3> before;
    for (NavAgent* a : horde)
        before.push_back(At(a));
    Seconds(1);
    float nearest = 1e9f, farthest = 0, moved = 0;
    for (size_t i = 0; i < horde.size(); ++i) {
        const Vector3 p = At(horde[i]);
        EXPECT_TRUE(horde[i]->HasArrived()) << "agent " << i << " at " << p.x << ", " << p.z;
        // Exactly zero even for the outer agents, which stand metres from the goal: being held up
        // by the pile counts as arrival.
        EXPECT_EQ(horde[i]->RemainingDistance(), 0) << "agent " << i;
        EXPECT_LT(horde[i]->Velocity().Magnitude(), 0.05f) << "agent " << i;
        nearest = std::min(nearest, Flat(p, goal));
        farthest = std::max(farthest, Flat(p, goal));
        moved = std::max(moved, Flat(p, before[i]));
    }
    EXPECT_GT(ClosestPair(), 2 * 0.5f - 0.1f) << "bodies do not sink into each other";
    EXPECT_LT(moved, 0.01f) << "the pile holds still";
    EXPECT_GT(nearest, 1.0f - 0.3f) << "nobody is pushed into the stopping circle";
    EXPECT_LT(nearest, 1.0f + 0.3f) << "the first ones stop at the stopping distance";
    EXPECT_LT(farthest, 9.0f) << "a pile of contacts, not a queue (crowd agents reach 12 m here)";
    EXPECT_EQ(Navigation().GetCounts().avoiding, 0u) << "standing agents steer round nobody";
}

TEST_F(Hordes, AMovingDestinationCostsOneFieldPerMoveAndTheHordeFollowsIt) {
    Ground(40, 40);
    ASSERT_TRUE(surface->Build());
    Spawn(60, {0, 0, 0});
    Frames(1);
    const size_t builds = Navigation().GetCounts().fieldBuilds;
    for (int move = 1; move <= 8; ++move) {
        // Goals run from (1, 0, 5) to (8, 0, 5), so each round asks sixty agents for a point none
        // was heading to.
        const Vector3 goal{static_cast<float>(move), 0, 5};
        for (NavAgent* a : horde)
            ASSERT_TRUE(a->SetDestination(goal));
        Seconds(1);
    }
    EXPECT_EQ(Navigation().GetCounts().fieldBuilds - builds, 8u) << "one field per move, not per agent";
    EXPECT_EQ(Navigation().GetCounts().inHordes, 60u);
    Seconds(15);
    int arrived = 0;
    for (NavAgent* a : horde)
        arrived += a->HasArrived() ? 1 : 0;
    EXPECT_EQ(arrived, 60);
    // An agent left at the first goal, the origin, would be about 9.4 m away, hypot(8, 5).
    EXPECT_LT(Flat(At(horde[0]), {8, 0, 5}), 7.5f);
}

TEST_F(Hordes, AHordeAgentKeepsItsInterface) {
    Ground(40, 40);
    ASSERT_TRUE(surface->Build());
    Spawn(60, {10, 0, 0});
    Seconds(1);
    NavAgent* paused = horde[0];
    NavAgent* warped = horde[1];
    NavAgent* reset = horde[2];
    paused->isStopped = true;
    // No frame runs between this and the check below, so Warp itself must move the transform.
    warped->Warp({0, 0, 15});
    EXPECT_LT(Flat(At(warped), {0, 0, 15}), 0.05f) << "placed at once";
    reset->ResetPath();
    EXPECT_FALSE(reset->HasPath());
    Seconds(1);
    // Taken after a second, once the agent has braked, so only drift while held is measured.
    const Vector3 held = At(paused);
    Seconds(2);
    EXPECT_LT(Flat(At(paused), held), 0.01f) << "isStopped holds it";
    EXPECT_LT(paused->Velocity().Magnitude(), 0.01f);
    EXPECT_FALSE(paused->HasArrived());
    const Vector3 standing = At(reset);
    EXPECT_LT(Flat(At(reset), standing), 0.01f);
    EXPECT_FALSE(reset->HasArrived()) << "no destination, nothing to arrive at";
    paused->isStopped = false;
    std::vector<Vector3> before;
    for (NavAgent* a : horde)
        before.push_back(At(a));
    ASSERT_TRUE(surface->Build()); // a new mesh under a walking horde
    Frames(1);
    EXPECT_EQ(Navigation().GetCounts().inHordes, 59u) << "all but the one without a destination";
    // One frame separates the two readings: 0.2 m allows a step but no snap to another place.
    for (size_t i = 0; i < horde.size(); ++i)
        EXPECT_LT(Flat(At(horde[i]), before[i]), 0.2f) << "agent " << i << " did not jump";
    Seconds(12);
    EXPECT_TRUE(paused->HasArrived()) << "walks on once released";
    EXPECT_TRUE(warped->HasArrived()) << "walked on from where it was put";
    EXPECT_LT(Flat(At(warped), {10, 0, 0}), 7.5f);
    EXPECT_GT(Navigation().GetCounts().moveRequests, 0u);
}

TEST_F(Hordes, AThinnedHordeHandsItsAgentsBackToTheCrowd) {
    Ground(40, 40);
    ASSERT_TRUE(surface->Build());
    Spawn(60, {10, 0, 0});
    Seconds(1);
    ASSERT_EQ(Navigation().GetCounts().inHordes, 60u);
    for (size_t i = 0; i < 40; ++i)
        DestroyImmediate(&horde[i]->GetSceneObject());
    // The first forty pointers dangle now, so they must leave the vector before the loop below
    // reads it.
    horde.erase(horde.begin(), horde.begin() + 40);
    Frames(1);
    EXPECT_EQ(Navigation().GetCounts().inHordes, 0u) << "twenty are below half a horde";
    // The twenty are still counted here, so they changed hands and did not drop out.
    EXPECT_EQ(Navigation().GetCounts().agents, 20u);
    Seconds(12);
    for (NavAgent* a : horde)
        EXPECT_TRUE(a->HasArrived()) << "the crowd took them on to the goal";
}

TEST_F(Hordes, AHordeSizeOfZeroKeepsEveryAgentInTheCrowd) {
    Ground(40, 40);
    ASSERT_TRUE(surface->Build());
    Navigation().SetHordeSize(0);
    Spawn(60, {10, 0, 0});
    Seconds(1);
    EXPECT_EQ(Navigation().GetCounts().inHordes, 0u);
    EXPECT_EQ(Navigation().GetCounts().agents, 60u);
}

} // namespace
} // namespace nav_test
