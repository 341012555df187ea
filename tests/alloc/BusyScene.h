#pragma once
// A busy steady-state scene: 2,000 behaviours, each with a looping routine over every timed kind of
// wait, a delayed call re-armed whenever it fires, handlers on a shared event raised every frame and on
// its own event, and (for every tenth) a timer re-armed on the timer service. Shared by the allocation
// test and the frame benchmarks so both measure the same thing.
#include "game/services/TimerManager.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

#include <cstdint>

namespace busyscene {

// Raises the shared event once per frame.
class Hub : public platform::Behaviour {
public:
    platform::Event<int> tick;
    int64_t raised = 0;

protected:
    void OnFrame() override { tick.Invoke(static_cast<int>(++raised)); }
};

class Worker : public platform::Behaviour {
public:
    platform::Ref<Hub> hub;
    float period = 0.1f;
    bool usesTimer = false;
    platform::Event<> ownEvent;
    int64_t routineLoops = 0, invokes = 0, ticksHeard = 0, ownHeard = 0, timers = 0;

    void OnInvoke() {
        ++invokes;
        Invoke(platform::Callback::Of<&Worker::OnInvoke>(this), period);
    }
    void OnTimer() {
        ++timers;
        if (TimerManager::instance)
            TimerManager::instance->SetTimer(period, platform::Callback::Of<&Worker::OnTimer>(this));
    }
    void OnTick(int) { ++ticksHeard; }
    void OnOwn() { ++ownHeard; }

protected:
    void OnStart() override {
        if (hub) hub->tick.Add(platform::Event<int>::Handler::Of<&Worker::OnTick>(this));
        ownEvent.Add(platform::Callback::Of<&Worker::OnOwn>(this));
        StartRoutine(Loop());
        Invoke(platform::Callback::Of<&Worker::OnInvoke>(this), period);
        if (usesTimer && TimerManager::instance)
            TimerManager::instance->SetTimer(period, platform::Callback::Of<&Worker::OnTimer>(this));
    }
    void OnFrame() override {
        ownEvent.Invoke();
        platform::Transform& t = GetTransform();
        t.SetLocalPosition(t.LocalPosition() + platform::Vector3{0, 0, 0.001f});
    }

private:
    platform::Routine Loop() {
        platform::WaitFor wait = platform::Wait(period);
        while (true) {
            co_await wait;
            co_await platform::NextFrame();
            co_await platform::WaitPhysicsStep();
            co_await platform::WaitUnscaled(period * 0.5f);
            ++routineLoops;
        }
    }
};

struct Scene {
    platform::Ref<Hub> hub;
    platform::Ref<TimerManager> timerService;
};

// Builds the scene into the running engine, as a scene builder does (inside a batch).
inline Scene Build(int workers = 2000) {
    platform::Engine& engine = platform::Engine::Current();
    engine.GetScene().BeginBatch();
    Scene scene;
    scene.timerService = platform::SceneObject::Create("TimerManager")->AddComponent<TimerManager>();
    scene.hub = platform::SceneObject::Create("Hub")->AddComponent<Hub>();
    platform::Transform* group = &platform::SceneObject::Create("Workers")->GetTransform();
    for (int i = 0; i < workers; ++i) {
        auto* worker = platform::SceneObject::Create("Worker", group)->AddComponent<Worker>();
        worker->hub = scene.hub;
        worker->period = 0.05f + 0.01f * static_cast<float>(i % 40); // 0.05 .. 0.44 s
        worker->usesTimer = i % 10 == 0;
    }
    engine.GetScene().EndBatch();
    return scene;
}

} // namespace busyscene
