// Allocations per steady-state frame of the busy scene (the figure should be zero), with the frame's
// cost alongside. The allocation test asserts the same count.
#include "support/CountingAllocator.h"
#include "support/Targets.h"

#include "platform/core/Engine.h"

#include "tests/alloc/BusyScene.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BusySceneFrameAllocations(benchmark::State& state) {
    platform::Engine engine;
    busyscene::Build(static_cast<int>(state.range(0)));
    for (int i = 0; i < 2000; ++i) // as the allocation test warms up: every pool at its size
        engine.RunFrame(1.0f / 60.0f);
    // Counted around each frame only, so the benchmark's own bookkeeping stays out of the figure.
    uint64_t allocations = 0, driver = 0;
    for (auto _ : state) {
        const bench::AllocationScope scope;
        engine.RunFrame(1.0f / 60.0f);
        allocations += scope.Count();
        driver += scope.DriverCount();
    }
    state.counters["allocations_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["driver_allocations"] = static_cast<double>(driver); // none headless
    bench::Target(bench::Format("frame allocations: busy scene of %lld behaviours allocates 0 per frame",
                                static_cast<long long>(state.range(0))),
                  allocations == 0,
                  bench::Format("%llu allocations over %lld frames",
                                static_cast<unsigned long long>(allocations),
                                static_cast<long long>(state.iterations())));
}
BENCHMARK(BM_BusySceneFrameAllocations)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
