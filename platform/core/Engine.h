#pragma once
// Engine: owns the scene, the scheduler, the clock, resources, scenes and device services, and runs one
// frame in a fixed order. Subsystems (physics, input, navigation, animation, tweens, render) plug in as
// EngineSystems and are called at their place in the frame.
#include "platform/core/Time.h"

#include <memory>
#include <vector>

namespace platform {

class Scene;
class Scheduler;
class SceneLoader;
class Resources;
class RandomSource;
class DeviceServices;

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void PhysicsStep(float /*step*/) {}     // world step and its trigger/contact callbacks
    virtual void DeliverPointerInput() {}           // queued pointer events through the UI
    virtual void MoveAgents(float /*deltaTime*/) {} // navigation
    virtual void Animate(float /*deltaTime*/) {}    // animators and their clip events
    virtual void ApplyIK() {}                       // after the behaviours' OnIK
    virtual void AdvanceTweens(float /*scaled*/, float /*unscaled*/) {}
    virtual void Render() {}
    virtual void BeforeSceneUnload() {}
    virtual void AfterSceneLoad() {}
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current(); // the engine that is running; exactly one at a time
    static bool Exists();

    void RunFrame(float deltaTime);
    void Shutdown(); // destroys every object, kept ones too

    Scene& GetScene() { return *scene; }
    Scheduler& GetScheduler() { return *scheduler; }
    Clock& GetClock() { return clock; }
    SceneLoader& GetSceneLoader() { return *loader; }
    Resources& GetResources() { return *resources; }
    RandomSource& GetRandom() { return *random; }
    DeviceServices& GetDevice() { return *device; }

    void AddSystem(EngineSystem& system);
    void RemoveSystem(EngineSystem& system);
    const std::vector<EngineSystem*>& Systems() const { return systems; }
    // Systems the engine owns (tweens, UI, audio, physics): made on first use, destroyed at shutdown
    // after every object, so objects can still reach them while they go.
    template <class T> T& OwnedSystem();
    template <class T> T* FindOwnedSystem() const;
    void RequestQuit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

private:
    void StepPhysics();
    template <class F> void ForEachSystem(F&& call);

    Clock clock;
    std::unique_ptr<Scheduler> scheduler;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<SceneLoader> loader;
    std::unique_ptr<Resources> resources;
    std::unique_ptr<RandomSource> random;
    std::unique_ptr<DeviceServices> device;
    EngineSystem& Own(std::unique_ptr<EngineSystem> system);

    std::vector<EngineSystem*> systems;
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems;
    bool quitRequested = false;
    bool shutDown = false;
};

template <class T> T* Engine::FindOwnedSystem() const {
    for (const auto& system : ownedSystems)
        if (auto* found = dynamic_cast<T*>(system.get())) return found;
    return nullptr;
}

template <class T> T& Engine::OwnedSystem() {
    if (T* existing = FindOwnedSystem<T>()) return *existing;
    return static_cast<T&>(Own(std::make_unique<T>()));
}

} // namespace platform
