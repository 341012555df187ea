/*
 * Runs the game a frame at a time: a pending scene load, the clock, physics in fixed steps, then
 * scene hooks, scheduler waits and system phases in turn, with destruction last. Systems sit in
 * one list for scene notices and in a sorted list per phase. A single pointer marks the running
 * engine, and the Time accessors reach the clock through it, so they need an engine to exist.
 */
#include "platform/core/Engine.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <cstdlib>

namespace platform {
namespace {
Engine* current = nullptr;

// A local static, so a maker registered by a static object in another source file finds the array
// built whatever the initialisation order. Slots start null, and MakeBuiltInSystems skips those.
std::array<SystemMaker, static_cast<size_t>(BuiltInSystem::COUNT)>& Makers() {
    static std::array<SystemMaker, static_cast<size_t>(BuiltInSystem::COUNT)> makers{};
    return makers;
}
} // namespace

BuiltInSystemMaker::BuiltInSystemMaker(BuiltInSystem which, SystemMaker make) {
    Makers()[static_cast<size_t>(which)] = make;
}

Engine::Engine() {
    if (current) {
        Log::Error("A second Engine was created while one is running; that is not supported");
        std::abort();
    }
    // Set before the members are built, so code run by their constructors or by a system maker can
    // already call Current().
    current = this;
    scheduler = std::make_unique<Scheduler>(clock);
    scene = std::make_unique<Scene>();
    loader = std::make_unique<SceneLoader>(*this);
    resources = std::make_unique<Resources>();
    random = std::make_unique<RandomSource>();
    MakeBuiltInSystems();
}

// Shutdown runs while the pointer is still set, so whatever it destroys can still call Current().
// It returns at once if it has run before.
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

Engine* Engine::CurrentOrNull() {
    return current;
}

void Engine::MakeBuiltInSystems() {
    // Always in the same order, whatever the scene touches first.
    for (size_t i = 0; i < builtIn.size(); ++i) {
        SystemMaker make = Makers()[i];
        if (!make) continue;
        // The slot in builtIn is filled only once the maker returns, so a maker can find the
        // systems made before it but not its own. When the vector grows only the unique_ptrs move,
        // so the raw pointers stay good.
        ownedSystems.push_back(make());
        builtIn[i] = ownedSystems.back().get();
        AddSystem(*builtIn[i]);
    }
}

void Engine::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->BeforeSceneUnload();
    scene->DestroyEverything();
    scheduler->Clear();
    // Objects could still reach the systems while they went; now the systems go, last made first.
    while (!ownedSystems.empty()) {
        // The engine's raw pointers to the system must go before pop_back frees it: the built-in
        // slot, the list entry and the phase entries.
        EngineSystem* system = ownedSystems.back().get();
        for (auto& slot : builtIn)
            if (slot == system) slot = nullptr;
        RemoveSystem(*system);
        ownedSystems.pop_back();
    }
}

void Engine::AddSystem(EngineSystem& system) {
    if (std::find(systems.begin(), systems.end(), &system) == systems.end()) systems.push_back(&system);
}

void Engine::RemoveSystem(EngineSystem& system) {
    std::erase(systems, &system);
    for (auto& phase : phases)
        std::erase_if(phase, [&](const PhaseEntry& e) { return e.system == &system; });
}

void Engine::RegisterPhase(EngineSystem& system, FramePhase phase, int order) {
    AddSystem(system);
    auto& entries = phases[static_cast<size_t>(phase)];
    // One entry per system and phase: a second registration is ignored and the first order stands.
    for (const PhaseEntry& e : entries)
        if (e.system == &system) return;
    // upper_bound lands after equal orders: with 0, 0, 5 present, a new 0 goes in at index 2.
    auto at = std::upper_bound(entries.begin(), entries.end(), order,
                               [](int o, const PhaseEntry& e) { return o < e.order; });
    entries.insert(at, {order, &system});
}

// By index: a system may register while others run.
void Engine::RunPhase(FramePhase phase) {
    auto& entries = phases[static_cast<size_t>(phase)];
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].system->RunPhase(phase, clock);
}

int Engine::AddTransformWatcher(TransformWatcher& watcher) {
    for (size_t i = 0; i < watchers.size(); ++i)
        if (watchers[i] == &watcher) return static_cast<int>(i);
    for (size_t i = 0; i < watchers.size(); ++i) {
        if (!watchers[i]) {
            watchers[i] = &watcher;
            return static_cast<int>(i);
        }
    }
    Log::Error("Every transform watcher bit is taken");
    return -1;
}

// Leaves a hole rather than closing up, since the other watchers' indices are the bits transforms
// carry. A watcher added later can take the hole.
void Engine::RemoveTransformWatcher(TransformWatcher& watcher) {
    for (auto& w : watchers)
        if (w == &watcher) w = nullptr;
}

void Engine::TransformMoved(Transform& transform, uint8_t watchBits) {
    for (size_t i = 0; i < watchers.size(); ++i)
        if ((watchBits & (1u << i)) && watchers[i]) watchers[i]->TransformMoved(transform);
}

void Engine::StepPhysics() {
    const float step = clock.fixedDeltaTime;
    // The small addition keeps a quotient just under a whole number from being cut down: 0.1 /
    // 0.02 must give 5, not 4. With that cap, a backlog of 0.5 runs five steps, and the 0.4 left
    // over is cut to 0.01, half a step.
    const int maxSteps = std::max(1, static_cast<int>(clock.maximumDeltaTime / step + 1e-4f));
    clock.physicsAccumulator += clock.deltaTime;
    int steps = 0;
    const float frameDelta = clock.deltaTime;
    // The tolerance runs a step that rounding left a hair short, which can take the accumulator
    // just below zero; the last line resets that. With a step of 0.02, a backlog of 0.05 gives two
    // steps and carries 0.01 over.
    while (clock.physicsAccumulator + 1e-6 >= step && steps < maxSteps) {
        clock.physicsAccumulator -= step;
        ++steps;
        clock.inPhysicsStep = true;
        // Hooks and systems see the step as deltaTime while inside one; the frame's value is put
        // back after each step.
        clock.deltaTime = step;
        clock.fixedTime += step;
        scene->RunPendingStarts();
        scene->DispatchPhysicsStep();
        RunPhase(FramePhase::PhysicsStep);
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
    // At a timeScale of 0.5, a frame of 0.1 adds 0.05 to time and to the physics accumulator, but
    // 0.1 to unscaledTime.
    clock.deltaTime = deltaTime * clock.timeScale;
    clock.time += clock.deltaTime;
    clock.unscaledTime += deltaTime;
    ++clock.frameCount;
    // 3. Physics steps.
    StepPhysics();
    // 4. Pointer input, to objects that have started: a frame without a physics step would otherwise
    // hand a touch to a scene built this frame before its panels set themselves up.
    scene->RunPendingStarts();
    RunPhase(FramePhase::PointerInput);
    // 5. Frame hooks.
    scene->RunPendingStarts();
    scene->DispatchFrame();
    // 6. Routines and delayed calls.
    scheduler->ResumeFrameWaits();
    scheduler->RunDueInvokes();
    // 7. Navigation.
    RunPhase(FramePhase::Navigation);
    // 8. Animation, then the IK pass.
    RunPhase(FramePhase::Animation);
    scene->DispatchIK();
    RunPhase(FramePhase::IK);
    // 9. Tweens.
    RunPhase(FramePhase::Tweens);
    // 10. Late frame hooks.
    scene->RunPendingStarts();
    scene->DispatchLateFrame();
    // 11. Render, then sound.
    RunPhase(FramePhase::Render);
    RunPhase(FramePhase::Audio);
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
// A negative scale becomes 0, which stops scaled time. RunFrame reads the scale as it advances the
// clock, so a later change shows from the next frame.
void Time::SetTimeScale(float scale) {
    Engine::Current().GetClock().timeScale = scale < 0 ? 0 : scale;
}
int64_t Time::FrameCount() {
    return Engine::Current().GetClock().frameCount;
}

} // namespace platform
