// Physics steps allocate nothing once bodies rest: resting pieces, a kinematic mover passing through a
// trigger again and again (so pairs begin and end every lap), and the hooks that hear it.
#include "bench/support/CountingAllocator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

class Counter : public Behaviour {
public:
    int enters = 0, exits = 0;

protected:
    void OnTriggerEnter(Collider&) override { ++enters; }
    void OnTriggerExit(Collider&) override { ++exits; }
};

class Shuttle : public Behaviour {
public:
    float time = 0;

protected:
    void OnFrame() override {
        // Advances by the constant rather than a measured time, so the path is the same on every
        // run.
        time += FRAME;
        // Swings between x = -6 and 6 and crosses the gate at x = 0 every pi / 3 seconds, about 63
        // frames. The 1200 counted frames hold 19 crossings, well over the 10 entries asked for.
        GetTransform().SetPosition({std::sin(time * 3) * 6, 0.5f, -4});
    }
};

TEST(PhysicsAllocation, StepsWithRestingBodiesAndAPassingMoverAllocateNothing) {
    Engine engine;
    SceneObject* ground = SceneObject::Create("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    for (int i = 0; i < 200; ++i) {
        SceneObject* piece = SceneObject::Create("Piece");
        // Ten rows of twenty. Half of 0.8 is 0.4, so each piece starts with its underside at y =
        // 0, and the spacing of 1.2 leaves gaps of 0.4 between neighbours. The nearest faces are
        // at z = -0.4, clear of the mover's lane at z = -4.
        piece->GetTransform().SetPosition({(i % 20) * 1.2f - 12, 0.4f, (i / 20) * 1.2f});
        piece->AddComponent<BoxCollider>()->SetSize({0.8f, 0.8f, 0.8f});
        piece->AddComponent<Rigidbody>();
    }
    SceneObject* zone = SceneObject::Create("Zone");
    zone->GetTransform().SetPosition({0, 1, -4});
    auto* gate = zone->AddComponent<BoxCollider>();
    gate->SetSize({1, 2, 2});
    gate->SetTrigger(true);
    auto* counter = zone->AddComponent<Counter>();
    SceneObject* mover = SceneObject::Create("Mover");
    mover->AddComponent<BoxCollider>();
    // Kinematic, so that Shuttle alone sets its position and gravity doesn't pull it out of the
    // lane.
    mover->AddComponent<Rigidbody>()->SetKinematic(true);
    mover->AddComponent<Shuttle>();

    // Ten seconds for the pieces to come to rest, during which the mover has already been through
    // the gate several times.
    for (int i = 0; i < 600; ++i)
        engine.RunFrame(FRAME);
    const int entersBefore = counter->enters;
    bench::AllocationScope scope;
    for (int i = 0; i < 1200; ++i)
        engine.RunFrame(FRAME);
    EXPECT_EQ(scope.Count(), 0u) << "allocations over 1200 frames";
    EXPECT_GT(counter->enters - entersBefore, 10) << "the mover really went through the gate";
    // The run may end with the mover inside the gate, which leaves an entry without its exit.
    EXPECT_GE(counter->enters, counter->exits);
}

} // namespace
