// Crowd frames allocate nothing: agents walking round obstacles, agents held at a shared goal, one
// destination re-set every frame, and agents stopped and released.
#include "bench/support/CountingAllocator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/geometry/Mesh.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavSurface.h"
#include "platform/navigation/NavigationSystem.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

class Chaser : public Behaviour {
public:
    // Set once by the test and then passed to the agent again on every frame, which is how the
    // case of an unchanged destination gets exercised.
    Vector3 target;

protected:
    // Needs a NavAgent on the same object, so the test adds the agent before the Chaser. The
    // component lookup runs on every frame and falls under the count too.
    void OnFrame() override { GetComponent<NavAgent>()->SetDestination(target); }
};

TEST(NavigationAllocation, CrowdFramesAllocateNothing) {
    Engine engine;
    SceneObject* world = SceneObject::Create("World");
    SceneObject* ground = SceneObject::Create("Ground", &world->GetTransform());
    // Half the thickness down, which puts the top of a centred box at y = 0, the height the agents
    // start at.
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<NavMeshSource>()->mesh = Mesh::Box({40, 1, 40});
    for (float x : {-8.0f, 8.0f}) {
        SceneObject* box = SceneObject::Create("Box", &world->GetTransform());
        box->GetTransform().SetPosition({x, 1, 4});
        auto* source = box->AddComponent<NavMeshSource>();
        source->mesh = Mesh::Box({2, 2, 2});
        // These two boxes are obstacles at z = 4, between the crowd's start and its goal at z =
        // 12.
        source->walkable = false;
    }
    ASSERT_TRUE(world->AddComponent<NavSurface>()->Build());

    std::vector<NavAgent*> agents;
    for (int i = 0; i < 120; ++i) {
        SceneObject* object = SceneObject::Create("Enemy");
        // Ten rows of twelve: x runs from -15 to 12.5 and z from -16 to -5.2.
        object->GetTransform().SetPosition({-15.0f + (i % 12) * 2.5f, 0, -16.0f + (i / 12) * 1.2f});
        auto* agent = object->AddComponent<NavAgent>();
        agent->stoppingDistance = 1;
        // Evaluates as (i % 3) * 30, so priorities of 0, 30 and 60 are mixed through every row.
        agent->avoidancePriority = i % 3 * 30;
        object->AddComponent<Chaser>()->target = {0, 0, 12};
        agents.push_back(agent);
    }
    // Some walk back and forth between two points, so paths start and end all the time.
    std::vector<NavAgent*> shuttles;
    for (int i = 0; i < 10; ++i) {
        SceneObject* object = SceneObject::Create("Shuttle");
        object->GetTransform().SetPosition({-18, 0, -4.0f + i});
        shuttles.push_back(object->AddComponent<NavAgent>());
    }
    // from carries the frame number over from the warm-up, so the turns and toggles keep their
    // rhythm instead of starting again at zero.
    auto play = [&](int frames, int from) {
        for (int i = from; i < from + frames; ++i) {
            // Frame 0 sends the shuttles to x = 18, frame 240 back to -18, and so on. The counted
            // frames 600 to 1799 hold five such turns, at 720, 960, 1200, 1440 and 1680. Ten
            // shuttles make that 50 calls, above the 40 requests checked below.
            if (i % 240 == 0)
                for (NavAgent* s : shuttles)
                    s->SetDestination({(i / 240) % 2 ? -18.0f : 18.0f, 0, s->GetTransform().Position().z});
            // Flips one agent at a time: frame 630 gives 630 / 90 = 7, so agent 7.
            if (i % 90 == 0) agents[static_cast<size_t>(i / 90 % 120)]->isStopped ^= true;
            engine.RunFrame(FRAME);
        }
    };
    play(600, 0);
    // Read after the warm-up, so that the later check covers requests made during the counted
    // frames.
    const size_t requests = NavigationSystem::Find()->GetCounts().moveRequests;
    bench::AllocationScope scope;
    play(1200, 600);
    EXPECT_EQ(scope.Count(), 0u) << "allocations over 1200 frames";
    EXPECT_GT(NavigationSystem::Find()->GetCounts().moveRequests - requests, 40u)
        << "paths really were asked for";
    int arrived = 0;
    for (NavAgent* a : agents)
        arrived += a->HasArrived() ? 1 : 0;
    EXPECT_GT(arrived, 60) << "the chasers reached their goal";
}

} // namespace
