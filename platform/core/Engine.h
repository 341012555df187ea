#pragma once
// Engine: owns the scene, the scheduler, the clock, resources and scenes, and runs one frame in a fixed
// order. Subsystems (device services, physics, navigation, animation, audio, UI, tweens, render) are
// EngineSystems that register for the named phases of that frame, each with an explicit order.
#include "platform/core/Time.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Scene;
class Scheduler;
class SceneLoader;
class Resources;
class RandomSource;
class Transform;

// The points of a frame where systems run, in frame order (the behaviour hooks sit between them).
enum class FramePhase : uint8_t {
    PhysicsStep,  // each fixed step, after OnPhysicsStep: the world steps, then its trigger/contact callbacks
    PointerInput, // queued pointer events through the UI
    Navigation,   // agents move
    Animation,    // animators advance and fire clip events
    IK,           // after OnIK: hand goals and look-at are applied
    Tweens,       // scaled and unscaled tweens advance
    Render,       // the frame is drawn
    Audio,        // voices follow their sources, so sounds started this frame begin now
    COUNT
};

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    // One registered phase; the clock holds the phase's times (inside a physics step deltaTime is the step).
    virtual void RunPhase(FramePhase /*phase*/, const Clock& /*clock*/) {}
    virtual void BeforeSceneUnload() {}
    virtual void AfterSceneLoad() {}
};

// The engine's own systems, in the order an engine makes them when it starts. Each one registers a
// maker from its own source file, so a program holds the systems it links and no others.
enum class BuiltInSystem : uint8_t {
    Device,
    Physics,
    Navigation,
    Animation,
    Audio,
    Renderers,
    UI,
    Tweens,
    COUNT
};
using SystemMaker = std::unique_ptr<EngineSystem> (*)();
struct BuiltInSystemMaker {
    BuiltInSystemMaker(BuiltInSystem which, SystemMaker make);
};

// Told when a watched transform's world placement changes: once per change after its placement was
// last read (reading it re-arms the report), so a mirror of placements syncs only what moved.
class TransformWatcher {
public:
    virtual ~TransformWatcher() = default;
    virtual void TransformMoved(Transform& transform) = 0;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current(); // the engine that is running; exactly one at a time
    static bool Exists();
    static Engine* CurrentOrNull();

    void RunFrame(float deltaTime);
    void Shutdown(); // destroys every object, kept ones too

    Scene& GetScene() { return *scene; }
    Scheduler& GetScheduler() { return *scheduler; }
    Clock& GetClock() { return clock; }
    SceneLoader& GetSceneLoader() { return *loader; }
    Resources& GetResources() { return *resources; }
    RandomSource& GetRandom() { return *random; }

    // Systems: added ones get the scene load notices and run in the phases they register for, by
    // order (lower first; equal orders in registration order). Removing one drops its phases too.
    void AddSystem(EngineSystem& system);
    void RemoveSystem(EngineSystem& system);
    void RegisterPhase(EngineSystem& system, FramePhase phase, int order = 0);
    const std::vector<EngineSystem*>& Systems() const { return systems; }
    // A built-in system of this engine (made when it started, destroyed after every object at shutdown);
    // none when the program does not hold it or it is gone.
    EngineSystem* BuiltIn(BuiltInSystem which) const { return builtIn[static_cast<size_t>(which)]; }
    template <class T> T* BuiltIn() const { return static_cast<T*>(BuiltIn(T::BUILT_IN)); }

    // Transform watchers: up to 8, each with its own bit that transforms carry (Transform::Watch).
    // Returns the bit's index, or -1 when all are taken.
    int AddTransformWatcher(TransformWatcher& watcher);
    void RemoveTransformWatcher(TransformWatcher& watcher);
    void TransformMoved(Transform& transform, uint8_t watchBits);

    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

private:
    void StepPhysics();
    void RunPhase(FramePhase phase);
    void MakeBuiltInSystems();

    Clock clock;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneLoader> loader;
    std::unique_ptr<Resources> resources;
    std::unique_ptr<RandomSource> random;

    struct PhaseEntry {
        int order;
        EngineSystem* system;
    };
    std::vector<EngineSystem*> systems;
    std::array<std::vector<PhaseEntry>, static_cast<size_t>(FramePhase::COUNT)> phases;
    std::array<EngineSystem*, static_cast<size_t>(BuiltInSystem::COUNT)> builtIn{};
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems; // built-in ones, in making order
    std::array<TransformWatcher*, 8> watchers{};
    bool quitRequested = false;
    bool shutDown = false;
};

} // namespace platform
