// What the engine core costs per frame: hook dispatch (over a scene where half the behaviours do not use
// the hook) next to a plain loop of virtual calls over the behaviours that do, and whole frames of a
// busy scene.
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include "support/Targets.h"
#include "tests/alloc/BusyScene.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int BEHAVIOURS = 2000;

class Counter : public platform::Behaviour {
public:
    int64_t count = 0;
    // The same work as the hook, callable directly, to loop over the very same objects.
    virtual void Tick() { ++count; }

protected:
    void OnFrame() override { ++count; }
};

// Behaviours that use no per-frame hook, in the same scene: the dispatch must not pay for them.
class Bystander : public platform::Behaviour {
public:
    int64_t enabled = 0;

protected:
    void OnEnable() override { ++enabled; }
};

// The plain loop's objects: the same trivial virtual, nothing else.
class TickBase {
public:
    virtual ~TickBase() = default;
    virtual void Tick() = 0;
};

class Ticker : public TickBase {
public:
    int64_t count = 0;
    void Tick() override { ++count; }
};

struct DispatchScene {
    platform::Engine engine;
    std::vector<Counter*> counters;
    DispatchScene() {
        // Interleaved with as many bystanders, so the ratio is against a loop over the users only.
        for (int i = 0; i < BEHAVIOURS; ++i) {
            counters.push_back(platform::SceneObject::Create("counter")->AddComponent<Counter>());
            platform::SceneObject::Create("bystander")->AddComponent<Bystander>();
        }
        engine.RunFrame(1.0f / 60.0f); // every OnStart has run
    }
    void Dispatch() { engine.GetScene().DispatchFrame(); }
    void PlainLoop();
};

struct PlainObjects {
    std::vector<std::unique_ptr<TickBase>> owned;
    std::vector<TickBase*> objects;
    PlainObjects() {
        for (int i = 0; i < BEHAVIOURS; ++i) {
            owned.push_back(std::make_unique<Ticker>());
            objects.push_back(owned.back().get());
        }
    }
    void Run();
};

// These classes are all visible here, so the compiler would turn the loops' calls into direct, inlined
// ones; the engine's dispatch cannot do that. Keep them real virtual calls for a fair comparison.
#define ISLEHOLD_REAL_VIRTUAL_CALLS                                                                          \
    __attribute__((noinline, optimize("no-devirtualize", "no-devirtualize-speculatively")))

ISLEHOLD_REAL_VIRTUAL_CALLS void PlainObjects::Run() {
    for (TickBase* b : objects)
        b->Tick();
}

ISLEHOLD_REAL_VIRTUAL_CALLS void DispatchScene::PlainLoop() {
    for (Counter* c : counters)
        c->Tick();
}

void BM_HookDispatch(benchmark::State& state) {
    DispatchScene scene;
    for (auto _ : state)
        scene.Dispatch();
    state.SetItemsProcessed(state.iterations() * BEHAVIOURS);
}
BENCHMARK(BM_HookDispatch);

void BM_PlainVirtualLoop(benchmark::State& state) {
    PlainObjects plain;
    for (auto _ : state) {
        plain.Run();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * BEHAVIOURS);
}
BENCHMARK(BM_PlainVirtualLoop);

// Side by side in one run, interleaved so that the machine's state weighs on each alike: the hook
// dispatch, the plain loop over small objects of their own, and the plain loop over the very behaviours
// (which separates the cost of the dispatch from the cost of touching bigger objects).
void BM_HookDispatchOverPlainLoop(benchmark::State& state) {
    DispatchScene scene;
    PlainObjects plain;
    using Clock = std::chrono::steady_clock;
    Clock::duration dispatch{}, loop{}, sameObjects{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        scene.Dispatch();
        auto t1 = Clock::now();
        plain.Run();
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        scene.PlainLoop();
        benchmark::ClobberMemory();
        auto t3 = Clock::now();
        dispatch += t1 - t0;
        loop += t2 - t1;
        sameObjects += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations()) * BEHAVIOURS;
    auto perCall = [n](Clock::duration d) { return std::chrono::duration<double, std::nano>(d).count() / n; };
    const double dispatchNs = perCall(dispatch), loopNs = perCall(loop), sameNs = perCall(sameObjects);
    state.counters["dispatch_ns"] = dispatchNs;
    state.counters["plain_ns"] = loopNs;
    state.counters["plain_same_objects_ns"] = sameNs;
    state.counters["ratio"] = loopNs > 0 ? dispatchNs / loopNs : 0;
    state.counters["ratio_same_objects"] = sameNs > 0 ? dispatchNs / sameNs : 0;
    const double ratio = loopNs > 0 ? dispatchNs / loopNs : 0;
    bench::Target("core: hook dispatch at most 2x a plain loop of virtual calls", ratio <= 2,
                  bench::Format("%.2fx: %.2f ns against %.2f ns per behaviour", ratio, dispatchNs, loopNs));
}
BENCHMARK(BM_HookDispatchOverPlainLoop);

// Whole frames of 2,000 behaviours with routines waiting on time, re-armed delayed calls, events and
// timers.
void BM_RunFrameBusyScene(benchmark::State& state) {
    platform::Engine engine;
    busyscene::Build(BEHAVIOURS);
    for (int i = 0; i < 240; ++i)
        engine.RunFrame(1.0f / 60.0f);
    for (auto _ : state)
        engine.RunFrame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * BEHAVIOURS);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RunFrameBusyScene)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
