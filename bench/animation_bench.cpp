// What a frame of animated characters costs: each plays a 2D run blend with chop transitions and
// events, and sets a hand IK goal and a look-at every frame. Side by side: the same scene with its
// animators disabled, so the difference is the animation pass alone.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/alloc/AnimatedCrowd.h"

#include <benchmark/benchmark.h>

using namespace platform;

namespace {

using animatedcrowd::FRAME;

void Characters(benchmark::State& state) {
    Log::SetEcho(false);
    const int count = static_cast<int>(state.range(0));
    const bool animated = state.range(1) != 0;
    Engine engine;
    animatedcrowd::Build(count, animated);
    for (int i = 0; i < 60; ++i)
        engine.RunFrame(FRAME);
    for (auto _ : state)
        engine.RunFrame(FRAME);
    state.counters["characters"] = count;
}

BENCHMARK(Characters)
    ->ArgsProduct({{50, 200}, {0, 1}})
    ->ArgNames({"characters", "animated"})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
