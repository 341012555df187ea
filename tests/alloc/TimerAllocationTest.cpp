// A timer re-armed inside its own callback keeps the pending count as it was, so it must need no new
// memory: not after a long warm-up, but from its very first call on, however many fire in one tick.
#include "bench/support/CountingAllocator.h"
#include "game/services/TimerManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

class Rearmer : public platform::Behaviour {
public:
    bool frames = false; // a frame counter rather than a timer
    float seconds = 0.1f;
    int ticks = 3;
    int calls = 0;

    void Arm() {
        if (frames)
            TimerManager::instance->SetFrame(ticks, platform::Callback::Of<&Rearmer::OnDone>(this));
        else
            TimerManager::instance->SetTimer(seconds, platform::Callback::Of<&Rearmer::OnDone>(this));
    }
    void OnDone() {
        ++calls;
        Arm();
    }
};

TEST(TimerAllocation, ReArmingInTheCallbackAllocatesNothingFromTheFirstCallOn) {
    struct Case {
        const char* name;
        int count;
        bool frames;
        float seconds; // spread over the timers when they differ
        float spread;
        int ticks;
    };
    const Case cases[] = {
        {"one timer", 1, false, 0.1f, 0, 0},
        {"fifty timers firing in the same tick", 50, false, 0.1f, 0, 0},
        {"fifty timers of different periods", 50, false, 0.05f, 0.013f, 0},
        {"one frame counter", 1, true, 0, 0, 3},
        {"twenty frame counters firing in the same tick", 20, true, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Engine engine;
        platform::SceneObject::Create("TimerManager")->AddComponent<TimerManager>();
        std::vector<Rearmer*> rearmers;
        for (int i = 0; i < c.count; ++i) {
            auto* r = platform::SceneObject::Create("Rearmer")->AddComponent<Rearmer>();
            r->frames = c.frames;
            r->seconds = c.seconds + c.spread * static_cast<float>(i);
            r->ticks = c.ticks;
            rearmers.push_back(r);
        }
        for (int i = 0; i < 100; ++i) // the engine's own buffers reach their size with nothing scheduled
            engine.RunFrame(FRAME);
        ASSERT_TRUE(TimerManager::instance);
        for (Rearmer* r : rearmers)
            r->Arm();

        bench::AllocationScope scope;
        for (int i = 0; i < 600; ++i) // ten seconds
            engine.RunFrame(FRAME);
        EXPECT_EQ(scope.Count(), 0u);

        EXPECT_EQ(TimerManager::instance->Timers().size() + TimerManager::instance->Framers().size(),
                  static_cast<size_t>(c.count))
            << "each re-armed exactly once per call";
        for (Rearmer* r : rearmers)
            EXPECT_GE(r->calls, 10);
    }
}

} // namespace
