// What the joystick's per-step raycast and a proximity overlap cost on an island full of colliders, a
// tenth of them walking about between queries (what moved is brought up to date first, as each query
// does), and that a still scene allocates nothing.
#include "support/CountingAllocator.h"

#include "content/Layers.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace platform;

namespace {

struct Island {
    Engine engine;
    std::vector<Transform*> movers;

    explicit Island(int colliders) {
        Log::SetEcho(false);
        content::NameLayers();
        SceneObject* ground = SceneObject::Create("Ground");
        ground->SetLayer(content::GROUND_LAYER);
        ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
        for (int i = 0; i < colliders; ++i) {
            SceneObject* object = SceneObject::Create("Thing");
            object->SetLayer(i % 2 ? content::BUILDING_LAYER : content::ENEMY_LAYER);
            object->GetTransform().SetPosition(
                {static_cast<float>(i % 25) * 2 - 25, 1, static_cast<float>(i / 25 % 25) * 2 - 25});
            if (i % 3)
                object->AddComponent<SphereCollider>()->SetRadius(0.5f);
            else
                object->AddComponent<BoxCollider>();
            if (i % 10 == 0) movers.push_back(&object->GetTransform()); // enemies walking about
        }
    }
    void Walk(int frame) {
        const float shift = (frame % 2 ? 0.01f : -0.01f);
        for (Transform* t : movers)
            t->Translate({shift, 0, 0}, true);
    }
};

void BM_JoystickRaycast(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    const Ray ray({0, 12, -9}, Vector3{0, -12, 9});
    const int mask = LayerMask::GetMask({"Ground", "Building"});
    RaycastHit hit;
    int frame = 0;
    for (auto _ : state) {
        island.Walk(++frame);
        benchmark::DoNotOptimize(Physics::Raycast(ray, 1000, mask, hit));
    }
}
BENCHMARK(BM_JoystickRaycast)->Arg(0)->Arg(100)->Arg(500)->Arg(2000);

// The same ray over a world where nothing moves.
void BM_StillRaycast(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    const Ray ray({0, 12, -9}, Vector3{0, -12, 9});
    const int mask = LayerMask::GetMask({"Ground", "Building"});
    RaycastHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics::Raycast(ray, 1000, mask, hit));
}
BENCHMARK(BM_StillRaycast)->Arg(0)->Arg(500)->Arg(2000);

// One frame holding one physics step over a world where nothing moves.
void BM_StillFrame(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    for (auto _ : state)
        island.engine.RunFrame(0.02f);
}
BENCHMARK(BM_StillFrame)->Arg(0)->Arg(500)->Arg(2000);

void BM_BuildingOverlap(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    const int mask = LayerMask::GetMask({"Building"});
    std::vector<Collider*> found;
    found.reserve(64);
    int frame = 0;
    for (auto _ : state) {
        island.Walk(++frame);
        benchmark::DoNotOptimize(Physics::OverlapSphere({1, 1, 1}, 0.8f, mask, found));
    }
}
BENCHMARK(BM_BuildingOverlap)->Arg(100)->Arg(500)->Arg(2000);

// Queries and physics steps over a scene whose objects move but never change size.
void BM_SteadyStateAllocations(benchmark::State& state) {
    Island island(500);
    const Ray ray({0, 12, -9}, Vector3{0, -12, 9});
    RaycastHit hit;
    std::vector<Collider*> found;
    found.reserve(64);
    int frame = 0;
    for (int i = 0; i < 10; ++i) { // warm up every buffer
        island.Walk(++frame);
        island.engine.RunFrame(0.02f);
        Physics::Raycast(ray, 1000, LayerMask::EVERYTHING, hit);
        Physics::OverlapSphere({1, 1, 1}, 3, LayerMask::EVERYTHING, found);
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        island.Walk(++frame);
        island.engine.RunFrame(0.02f);
        Physics::Raycast(ray, 1000, LayerMask::EVERYTHING, hit);
        Physics::OverlapSphere({1, 1, 1}, 3, LayerMask::EVERYTHING, found);
        allocations += scope.Count();
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SteadyStateAllocations);

} // namespace

BENCHMARK_MAIN();
