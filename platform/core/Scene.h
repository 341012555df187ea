#pragma once
// Scene: owns every scene object (and the resource templates), runs the creation, activation and
// destruction rules, and dispatches the per-phase hooks in execution order.
#include "platform/core/Behaviour.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SceneObject* CreateObject(std::string_view name, Transform* parent, bool asTemplate = false);

    // Clones a whole object tree, every component and field; references inside the tree point into the
    // clone. The clone is a scene object even when the source is a template.
    SceneObject* Instantiate(const SceneObject& source, Transform* parent = nullptr);
    SceneObject* Instantiate(const SceneObject& source, const Vector3& position, const Quaternion& rotation,
                             Transform* parent = nullptr);

    // Takes effect at the end of the frame, or once `delay` seconds of game time have passed.
    void Destroy(Object* target, float delay = 0);
    void DestroyImmediate(Object* target);
    void KeepAcrossLoads(SceneObject& object);

    // Objects and components added while a batch is open get their creation hooks when it closes,
    // in creation order, as a loaded scene does.
    void BeginBatch();
    void EndBatch();

    // Frame phases.
    void RunPendingStarts();
    void DispatchPhysicsStep();
    void DispatchFrame();
    void DispatchLateFrame();
    void DispatchIK();
    void RunDueDestroys(double now);
    void ProcessDestroyQueue();
    void UnloadAllExceptKept();
    void DestroyEverything();

    // Inspection (snapshot, tests).
    size_t ObjectCount() const;
    void ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeTemplates = false) const;
    void RootObjects(std::vector<SceneObject*>& out) const;
    SceneObject* FindObject(std::string_view nameOrPath) const;
    size_t BehaviourCount() const { return liveBehaviours; }

    // Internal: called by SceneObject, Transform and Behaviour.
    Component* AttachComponent(SceneObject& object, std::unique_ptr<Component> component,
                               const ComponentType& type);
    void ActiveStateChanged(SceneObject& root);
    void EnabledChanged(Behaviour& behaviour);

private:
    using Hook = void (Behaviour::*)();
    void Dispatch(Hook hook);
    void Register(Behaviour& behaviour);
    void Unregister(Behaviour& behaviour);
    void SortIfNeeded();
    void Activate(Behaviour& behaviour); // OnCreate if needed, OnEnable, queue start
    void Deactivate(Behaviour& behaviour);
    void RefreshActive(SceneObject& object, bool parentActive);
    void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) const;
    void TearDown(SceneObject& object); // hooks of one object before it is freed
    void TearDown(Component& component);
    void FreeObject(SceneObject& object);
    void FreeComponent(Component& component);
    void Compact();
    SceneObject* CloneTree(const SceneObject& source, Transform* parent, bool keepTemplate);

    std::vector<std::unique_ptr<SceneObject>> objects;
    std::vector<Behaviour*> behaviours; // dispatch order; null where one was removed
    std::vector<Behaviour*> pendingStarts;
    std::vector<Component*> batchCreated;
    std::vector<ObjectId> destroyQueue;
    struct DelayedDestroy {
        ObjectId target;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys;
    std::vector<SceneObject*> scratchObjects;
    int batchDepth = 0;
    int dispatchDepth = 0;
    bool needsSort = false;
    bool needsCompact = false;
    uint64_t nextCreationIndex = 1;
    size_t liveBehaviours = 0;
};

} // namespace platform
