// What advancing many tweens costs next to a hand-written loop doing the same easing, and whether
// tween churn (tweens made and finished every frame) allocates once the pool has warmed up.
#include "support/CountingAllocator.h"
#include "support/Targets.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/tween/Tween.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

using namespace platform;

namespace {

// The benchmark names and the target text spell out 10,000, so change them along with this.
constexpr int COUNT = 10000;
constexpr float FRAME = 1 / 60.f;
constexpr Ease EASES[] = {Ease::Linear,    Ease::OutQuad,   Ease::InOutCubic, Ease::OutBack,
                          Ease::OutBounce, Ease::InOutSine, Ease::OutElastic, Ease::InExpo};
constexpr int EASE_COUNT = sizeof(EASES) / sizeof(EASES[0]);

// Runs from 0.5 s to 2.1 s in 17 steps: i = 16 gives 2.1, i = 17 is back at 0.5. Ramps therefore
// restart on different frames. With 8 eases and 7 end values, a combination repeats only after 952
// entries.
float DurationOf(int i) {
    return 0.5f + static_cast<float>(i % 17) * 0.1f;
}

// The same work written by hand: endless restarting ramps with the same eases, durations and values.
struct HandRamp {
    float start;
    float change;
    float duration;
    // Never wound back, so it grows for the whole run; a double keeps the small frame steps
    // accurate.
    double elapsed;
    Ease ease;
    float* value;
};

// Holds both workloads, built from the same index formulas, so either can be advanced alone or
// both in turn. Tweens and ramps keep raw pointers into the two value vectors, which must not be
// resized after construction.
struct Fixture {
    Engine engine;
    std::vector<float> tweened = std::vector<float>(COUNT, 0.0f);
    std::vector<float> handValues = std::vector<float>(COUNT, 0.0f);
    std::vector<HandRamp> ramps;
    TweenSystem* system = nullptr;

    Fixture() {
        Log::SetEcho(false);
        ramps.reserve(COUNT);
        for (int i = 0; i < COUNT; ++i) {
            float* v = &tweened[i];
            const float to = 10.0f + static_cast<float>(i % 7);
            Tween::Float([v] { return *v; }, [v](float x) { *v = x; }, to, DurationOf(i))
                .SetEase(EASES[i % EASE_COUNT])
                .SetLoops(-1);
            ramps.push_back({0.0f, to, DurationOf(i), 0.0, EASES[i % EASE_COUNT], &handValues[i]});
        }
        system = TweenSystem::Existing();
        // Doing this in the constructor keeps the one-off capture out of the timed loops.
        system->AdvanceTweens(FRAME, FRAME); // start values captured
    }

    void AdvanceTweens() { system->AdvanceTweens(FRAME, FRAME); }

    void AdvanceByHand() {
        for (HandRamp& r : ramps) {
            r.elapsed += FRAME;
            // Whole cycles are removed to get the position within the current one. With a duration
            // of 0.5 and 1.2 s elapsed, cycles is 2, 0.2 s remain and t is 0.4.
            const double cycles = std::floor(r.elapsed / r.duration);
            const float t = static_cast<float>((r.elapsed - cycles * r.duration) / r.duration);
            *r.value = r.start + r.change * EaseAt(r.ease, t);
        }
    }
};

void BM_Advance10000FloatTweens(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.AdvanceTweens();
        benchmark::DoNotOptimize(f.tweened.data());
        // Together with the escaped data pointer, this makes the compiler treat the written values
        // as read, so the work cannot be dropped.
        benchmark::ClobberMemory();
    }
    // Makes the reported rate count single tween updates, not frames.
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_Advance10000FloatTweens);

void BM_Advance10000HandWrittenRamps(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.AdvanceByHand();
        benchmark::DoNotOptimize(f.handValues.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * COUNT);
}
BENCHMARK(BM_Advance10000HandWrittenRamps);

// Both in the same iterations, alternating, so the ratio is not skewed by the machine's mood.
void BM_TweensOverHandWrittenRatio(benchmark::State& state) {
    Fixture f;
    using Clock = std::chrono::steady_clock;
    double tweenSeconds = 0;
    double handSeconds = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        f.AdvanceTweens();
        benchmark::ClobberMemory();
        // One reading ends the tween span and starts the hand-written one. The clobber before it
        // keeps pending writes inside the span they belong to.
        const auto b = Clock::now();
        f.AdvanceByHand();
        benchmark::ClobberMemory();
        const auto c = Clock::now();
        tweenSeconds += std::chrono::duration<double>(b - a).count();
        handSeconds += std::chrono::duration<double>(c - b).count();
    }
    const double n = static_cast<double>(state.iterations());
    // Mean microseconds per frame: 0.5 s over 1000 iterations gives 500.
    state.counters["tween_us"] = tweenSeconds / n * 1e6;
    state.counters["hand_us"] = handSeconds / n * 1e6;
    const double ratio = handSeconds > 0 ? tweenSeconds / handSeconds : 0;
    state.counters["ratio"] = ratio;
    // The library may call this function several times while it settles on an iteration count. The
    // text stays constant, so the last call's verdict is the one printed.
    bench::Target("tweens: advancing 10,000 tweens at most 1.5x a hand-written loop", ratio <= 1.5,
                  bench::Format("%.2fx: %.1f us against %.1f us", ratio, tweenSeconds / n * 1e6,
                                handSeconds / n * 1e6));
}
BENCHMARK(BM_TweensOverHandWrittenRatio);

// Every frame: 100 one-frame moves with completion callbacks and 10 short sequences, all finishing.
void BM_TweenChurnAllocations(benchmark::State& state) {
    Log::SetEcho(false);
    Engine engine;
    Transform& box = SceneObject::Create("box")->GetTransform();
    int completions = 0;
    // Warm-up and measurement share this one lambda, so the pool is sized by exactly the load that
    // is measured.
    auto churn = [&] {
        for (int i = 0; i < 100; ++i)
            Tween::MoveX(box, static_cast<float>(i), FRAME).OnComplete(Callback([&completions] {
                ++completions;
            }));
        // The Y and Z moves run side by side and the callback follows them.
        for (int i = 0; i < 10; ++i)
            Tween::Sequence()
                .Append(Tween::MoveY(box, 1, FRAME))
                .Join(Tween::MoveZ(box, 1, FRAME))
                .AppendCallback(Callback([&completions] { ++completions; }));
        // The step equals the tweens' duration, which is what lets them finish within the frame
        // that made them.
        engine.RunFrame(FRAME);
    };
    for (int i = 0; i < 120; ++i)
        churn(); // warm-up: the pool grows to what a frame needs
    // Opened after the warm-up so that the pool's growth is not counted.
    bench::AllocationScope scope;
    for (auto _ : state)
        churn();
    const auto allocations = static_cast<double>(scope.Count()); // read before the counters allocate
    state.counters["allocations"] = allocations;
    state.counters["allocations_per_frame"] = allocations / static_cast<double>(state.iterations());
    state.counters["pool"] = static_cast<double>(TweenSystem::Existing()->PoolSize());
    // The bound covers the whole run, not an average: a single allocation in any measured frame
    // misses the target.
    bench::Target("tweens: churn of 100 tweens and 10 sequences a frame allocates 0", allocations == 0,
                  bench::Format("%.0f allocations over %lld frames", allocations,
                                static_cast<long long>(state.iterations())));
    benchmark::DoNotOptimize(completions);
}
BENCHMARK(BM_TweenChurnAllocations);

} // namespace

int main(int argc, char** argv) {
    // Goes through bench::Main because the library's stock main would not print the targets.
    return bench::Main(argc, argv);
}
