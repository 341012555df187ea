#include "platform/core/Engine.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Scheduler.h"
#include "platform/device/Device.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {
Engine* current = nullptr;
}

// By index: a system may be added while the others run (a click that plays the first sound).
template <class F> void Engine::ForEachSystem(F&& call) {
    for (size_t i = 0; i < systems.size(); ++i)
        call(*systems[i]);
}

Engine::Engine() {
    if (current) {
        Log::Error("A second Engine was created while one is running; that is not supported");
        std::abort();
    }
    current = this;
    scheduler = std::make_unique<Scheduler>(clock);
    scene = std::make_unique<Scene>();
    loader = std::make_unique<SceneLoader>(*this);
    resources = std::make_unique<Resources>();
    random = std::make_unique<RandomSource>();
    device = std::make_unique<DeviceServices>();
}

Engine::~Engine() {
    Shutdown();
    current = nullptr;
}

Engine& Engine::Current() {
    if (!current) {
        Log::Error("No Engine is running; create one before using scene objects");
        std::abort();
    }
    return *current;
}

bool Engine::Exists() {
    return current != nullptr;
}

void Engine::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    ForEachSystem([&](EngineSystem& system) { system.BeforeSceneUnload(); });
    scene->DestroyEverything();
    scheduler->Clear();
    while (!ownedSystems.empty()) {
        RemoveSystem(*ownedSystems.back());
        ownedSystems.pop_back();
    }
}

EngineSystem& Engine::Own(std::unique_ptr<EngineSystem> system) {
    EngineSystem& owned = *system;
    ownedSystems.push_back(std::move(system));
    AddSystem(owned);
    return owned;
}

void Engine::AddSystem(EngineSystem& system) {
    if (std::find(systems.begin(), systems.end(), &system) == systems.end()) systems.push_back(&system);
}

void Engine::RemoveSystem(EngineSystem& system) {
    std::erase(systems, &system);
}

void Engine::StepPhysics() {
    const float step = clock.fixedDeltaTime;
    const int maxSteps = std::max(1, static_cast<int>(clock.maximumDeltaTime / step + 1e-4f));
    clock.physicsAccumulator += clock.deltaTime;
    int steps = 0;
    const float frameDelta = clock.deltaTime;
    while (clock.physicsAccumulator + 1e-6 >= step && steps < maxSteps) {
        clock.physicsAccumulator -= step;
        ++steps;
        clock.inPhysicsStep = true;
        clock.deltaTime = step;
        clock.fixedTime += step;
        scene->RunPendingStarts();
        scene->DispatchPhysicsStep();
        ForEachSystem([&](EngineSystem& system) { system.PhysicsStep(step); });
        scheduler->ResumePhysicsWaits();
        ++clock.physicsStepCount;
        clock.inPhysicsStep = false;
        clock.deltaTime = frameDelta;
    }
    // Past the cap the game slows down rather than spiralling.
    if (steps == maxSteps)
        clock.physicsAccumulator = std::min(clock.physicsAccumulator, static_cast<double>(step) * 0.5);
    if (clock.physicsAccumulator < 0) clock.physicsAccumulator = 0;
}

void Engine::RunFrame(float deltaTime) {
    if (deltaTime < 0) deltaTime = 0;
    // 1. A pending scene load.
    loader->CarryOutPendingLoad();
    // 2. Time.
    clock.unscaledDeltaTime = deltaTime;
    clock.deltaTime = deltaTime * clock.timeScale;
    clock.time += clock.deltaTime;
    clock.unscaledTime += deltaTime;
    ++clock.frameCount;
    // 3. Physics steps.
    StepPhysics();
    // 4. Pointer input.
    ForEachSystem([&](EngineSystem& system) { system.DeliverPointerInput(); });
    // 5. Frame hooks.
    scene->RunPendingStarts();
    scene->DispatchFrame();
    // 6. Routines and delayed calls.
    scheduler->ResumeFrameWaits();
    scheduler->RunDueInvokes();
    // 7. Navigation.
    ForEachSystem([&](EngineSystem& system) { system.MoveAgents(clock.deltaTime); });
    // 8. Animation, then the IK pass.
    ForEachSystem([&](EngineSystem& system) { system.Animate(clock.deltaTime); });
    scene->DispatchIK();
    ForEachSystem([&](EngineSystem& system) { system.ApplyIK(); });
    // 9. Tweens.
    ForEachSystem(
        [&](EngineSystem& system) { system.AdvanceTweens(clock.deltaTime, clock.unscaledDeltaTime); });
    // 10. Late frame hooks.
    scene->RunPendingStarts();
    scene->DispatchLateFrame();
    // 11. Render.
    ForEachSystem([&](EngineSystem& system) { system.Render(); });
    // 12. End of frame.
    scheduler->ResumeEndOfFrameWaits();
    // 13. Deferred destruction.
    scene->RunDueDestroys(clock.time);
    scene->ProcessDestroyQueue();
}

// Time accessors.
float Time::DeltaTime() {
    return Engine::Current().GetClock().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return Engine::Current().GetClock().unscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return Engine::Current().GetClock().fixedDeltaTime;
}
double Time::Now() {
    return Engine::Current().GetClock().time;
}
double Time::UnscaledNow() {
    return Engine::Current().GetClock().unscaledTime;
}
float Time::TimeScale() {
    return Engine::Current().GetClock().timeScale;
}
void Time::SetTimeScale(float scale) {
    Engine::Current().GetClock().timeScale = scale < 0 ? 0 : scale;
}
int64_t Time::FrameCount() {
    return Engine::Current().GetClock().frameCount;
}

} // namespace platform
