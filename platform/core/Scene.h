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

template <class T> class ComponentRange;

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
    // Behaviours the given per-frame hook goes to now (those whose class overrides it).
    size_t HookListSize(Behaviour::Hook hook) const;

    // Every live component that is a T (a class or an interface), templates left out, in creation order,
    // active or not. The scene keeps one list per type from the first time the type is asked for, so
    // reading it costs what it holds. Safe to walk while components come and go: new ones are visited,
    // destroyed ones are skipped.
    template <class T> ComponentRange<T> ComponentsOf();

    // Internal: called by SceneObject, Transform and Behaviour.
    Component* AttachComponent(SceneObject& object, std::unique_ptr<Component> component,
                               const ComponentType& type);
    void ActiveStateChanged(SceneObject& root);
    void EnabledChanged(Behaviour& behaviour);

private:
    template <class T> friend class ComponentRange;
    // The per-frame hooks, each with its own list of the behaviours that use it.
    enum HookList { PHYSICS_STEP_LIST, FRAME_LIST, LATE_FRAME_LIST, IK_LIST, HOOK_LISTS };
    struct DispatchList {
        std::vector<Behaviour*> items; // dispatch order; null where one was removed
        bool needsSort = false;
        bool needsCompact = false;
    };
    struct TypedEntry {
        uint64_t creationIndex;
        Component* component; // null once removed
    };
    struct TypedList {
        bool (*matches)(Component*) = nullptr;
        std::vector<TypedEntry> entries;
        size_t removed = 0;
    };
    template <class T> static bool Matches(Component* c) { return ComponentCast<T>::From(c) != nullptr; }
    static uint32_t NextTypedListId();
    template <class T> static uint32_t TypedListId() {
        static const uint32_t id = NextTypedListId();
        return id;
    }
    TypedList& BuildTypedList(uint32_t id, bool (*matches)(Component*));
    void AddToTypedLists(Component& component);
    void RemoveFromTypedLists(Component& component);

    void Dispatch(HookList list, void (Behaviour::*hook)());
    static bool DispatchBefore(const Behaviour* a, const Behaviour* b);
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
    DispatchList hookLists[HOOK_LISTS];
    std::vector<std::unique_ptr<TypedList>> typedLists; // by TypedListId; stable while ranges walk them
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
    bool needsCompact = false;
    uint64_t nextCreationIndex = 1;
    size_t liveBehaviours = 0;
};

template <class T> class ComponentRange {
public:
    class Iterator {
    public:
        Iterator(const std::vector<Scene::TypedEntry>* entries, size_t index)
            : entries(entries), index(index) {
            Skip();
        }
        T* operator*() const { return ComponentCast<T>::From((*entries)[index].component); }
        Iterator& operator++() {
            ++index;
            Skip();
            return *this;
        }
        // Only ever compared with end(): the list may grow while it is walked.
        bool operator!=(const Iterator&) const { return index < entries->size(); }

    private:
        void Skip() {
            while (index < entries->size() && !(*entries)[index].component)
                ++index;
        }
        const std::vector<Scene::TypedEntry>* entries;
        size_t index;
    };
    explicit ComponentRange(const std::vector<Scene::TypedEntry>& entries) : entries(&entries) {}
    Iterator begin() const { return Iterator(entries, 0); }
    Iterator end() const { return Iterator(entries, SIZE_MAX); }
    // Live components in the list now.
    size_t Count() const {
        size_t n = 0;
        for (const auto& e : *entries)
            n += e.component != nullptr;
        return n;
    }

private:
    const std::vector<Scene::TypedEntry>* entries;
};

template <class T> ComponentRange<T> Scene::ComponentsOf() {
    const uint32_t id = TypedListId<T>();
    if (id < typedLists.size() && typedLists[id]) return ComponentRange<T>(typedLists[id]->entries);
    return ComponentRange<T>(BuildTypedList(id, &Matches<T>).entries);
}

} // namespace platform
