/*
 * Owns the scene objects and drives the life of their components: creation, enabling, start,
 * per-frame hooks and teardown. Attaching a component enters it in the typed lists and, for a
 * behaviour, the hook lists; Activate then queues its start, and Dispatch calls it only once
 * started. Hooks may create or destroy anything, so teardown only marks objects dead, retires
 * their ids and nulls list entries, and Compact frees the memory when no dispatch or batch is
 * open. Code that goes on after a hook therefore looks its target up again by id.
 */
#include "platform/core/Scene.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <string>

namespace platform {
namespace {

// The descriptor's flag is what justifies the static_cast, so it must be set only on types derived
// from Behaviour. Null gives null.
Behaviour* AsBehaviour(Component* component) {
    return component && component->Type().behaviour ? static_cast<Behaviour*>(component) : nullptr;
}

// Position k names the hook served by hookLists[k], so this order must match the HookList values
// that Dispatch uses as an index.
constexpr Behaviour::Hook LIST_HOOKS[] = {Behaviour::HOOK_PHYSICS_STEP, Behaviour::HOOK_FRAME,
                                          Behaviour::HOOK_LATE_FRAME, Behaviour::HOOK_IK};

} // namespace

Scene::Scene() = default;

// Lower order runs first, and equal orders run in creation order. Creation indices are unique, so
// the result is fully determined even though std::sort is not stable.
bool Scene::DispatchBefore(const Behaviour* a, const Behaviour* b) {
    return a->order != b->order ? a->order < b->order : a->CreationIndex() < b->CreationIndex();
}

// Teardown runs OnDisable and OnDestroy hooks and asks the current engine for its scheduler, so
// both must still be usable when the scene is destroyed.
Scene::~Scene() {
    DestroyEverything();
}

SceneObject* Scene::CreateObject(std::string_view name, Transform* parent, bool asTemplate) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject());
    SceneObject* object = owned.get();
    object->name = std::string(name);
    // A child created under a template is a template too, whatever the caller passed, so no part
    // of a template tree receives hooks.
    object->isTemplate = asTemplate || (parent && parent->GetSceneObject().IsTemplate());
    object->storageIndex = objects.size();
    objects.push_back(std::move(owned));
    // The Transform is attached first and so is component 0; CloneTree relies on this when it
    // copies the others from index 1.
    object->transform = static_cast<Transform*>(
        AttachComponent(*object, std::make_unique<Transform>(), ComponentTypeOf<Transform>()));
    if (parent) object->transform->SetParent(parent, false);
    object->activeInHierarchy = !parent || parent->GetSceneObject().ActiveInHierarchy();
    return object;
}

// Takes ownership and brings the component to life as far as its object allows: in a template it
// is only stored, in a batch its hooks wait for EndBatch, and on an inactive object they wait
// until the object becomes active. Otherwise OnCreate and OnEnable run before this returns, and
// the result is null if they destroyed the component.
Component* Scene::AttachComponent(SceneObject& object, std::unique_ptr<Component> owned,
                                  const ComponentType& type) {
    Component* component = owned.get();
    component->owner = &object;
    component->type = &type;
    component->creationIndex = nextCreationIndex++;
    object.components.push_back(std::move(owned));
    if (object.isTemplate) return component;
    AddToTypedLists(*component);
    auto* behaviour = AsBehaviour(component);
    if (!behaviour) return component;
    Register(*behaviour);
    if (batchDepth > 0) {
        behaviour->pendingCreate = true;
        batchCreated.push_back(component);
        return component;
    }
    if (!object.activeInHierarchy) return component;
    ObjectId id = component->Id();
    Activate(*behaviour);
    return Object::Find(id) ? component : nullptr;
}

void Scene::Register(Behaviour& behaviour) {
    // The order is read once and cached, so the sorted lists cannot be upset by an ExecutionOrder
    // that later returns something else.
    behaviour.order = behaviour.ExecutionOrder();
    const uint32_t hooks = behaviour.Type().hooks;
    for (int k = 0; k < HOOK_LISTS; ++k) {
        if (!(hooks & LIST_HOOKS[k])) continue;
        DispatchList& list = hookLists[k];
        if (!list.items.empty()) {
            Behaviour* last = list.items.back();
            // Appending keeps the list sorted unless the last entry has a higher order: after
            // orders 0, 5 a new 5 fits, while a new 3 needs a sort. A null last entry tells
            // nothing about order, so it asks for a sort as well.
            if (!last || last->order > behaviour.order) list.needsSort = true;
        }
        behaviour.dispatchIndex[k] = list.items.size();
        list.items.push_back(&behaviour);
    }
    behaviour.registered = true;
    ++liveBehaviours;
}

void Scene::Unregister(Behaviour& behaviour) {
    for (int k = 0; k < HOOK_LISTS; ++k) {
        DispatchList& list = hookLists[k];
        const size_t at = behaviour.dispatchIndex[k];
        // Entries are nulled, not erased, because a Dispatch may be walking this list by index.
        // The comparison with the stored pointer also covers lists the behaviour never joined.
        if (at < list.items.size() && list.items[at] == &behaviour) {
            list.items[at] = nullptr;
            list.needsCompact = true;
            needsCompact = true;
        }
        behaviour.dispatchIndex[k] = SIZE_MAX;
    }
    if (behaviour.registered) --liveBehaviours;
    behaviour.registered = false;
}

void Scene::SortIfNeeded() {
    // Moving entries during a dispatch could make it skip one behaviour or call another twice, so
    // the flags stay set until a later call.
    if (dispatchDepth > 0) return;
    for (int k = 0; k < HOOK_LISTS; ++k) {
        DispatchList& list = hookLists[k];
        if (!list.needsSort && !list.needsCompact) continue;
        // Nulls go before the sort because DispatchBefore dereferences both entries. Afterwards
        // each dispatchIndex is rewritten, since Unregister finds entries by it.
        std::erase(list.items, nullptr);
        if (list.needsSort) std::sort(list.items.begin(), list.items.end(), DispatchBefore);
        for (size_t i = 0; i < list.items.size(); ++i)
            list.items[i]->dispatchIndex[k] = i;
        list.needsSort = false;
        list.needsCompact = false;
    }
}

// Counts live entries only, as removed ones stay as nulls until compaction. A hook without a list
// of its own gives 0.
size_t Scene::HookListSize(Behaviour::Hook hook) const {
    for (int k = 0; k < HOOK_LISTS; ++k)
        if (LIST_HOOKS[k] == hook)
            return hookLists[k].items.size() -
                   static_cast<size_t>(
                       std::count(hookLists[k].items.begin(), hookLists[k].items.end(), nullptr));
    return 0;
}

// The counter is shared by all scenes, so an id stands for the same list in each of them. A scene
// may lack some ids, which is why entries of typedLists can be null.
uint32_t Scene::NextTypedListId() {
    static uint32_t next = 0;
    return next++;
}

// Fills a list from scratch with every live, non-template component that matches; from then on
// AddToTypedLists and RemoveFromTypedLists keep it current. Each list sits behind a unique_ptr, so
// the returned reference survives a later resize of typedLists.
Scene::TypedList& Scene::BuildTypedList(uint32_t id, bool (*matches)(Component*)) {
    if (id >= typedLists.size()) typedLists.resize(id + 1);
    if (!typedLists[id]) typedLists[id] = std::make_unique<TypedList>();
    TypedList& list = *typedLists[id];
    list.matches = matches;
    list.entries.clear();
    list.removed = 0;
    for (const auto& object : objects) {
        if (object->dead || object->isTemplate) continue;
        for (const auto& component : object->components)
            if (!component->dead && matches(component.get()))
                list.entries.push_back({component->creationIndex, component.get()});
    }
    // Compact moves objects around in storage, so the walk above does not follow creation order,
    // which the binary search in RemoveFromTypedLists needs.
    std::sort(list.entries.begin(), list.entries.end(),
              [](const TypedEntry& a, const TypedEntry& b) { return a.creationIndex < b.creationIndex; });
    return list;
}

void Scene::AddToTypedLists(Component& component) {
    // Creation indices only grow, so appending a new component keeps the entries sorted.
    for (auto& list : typedLists)
        if (list && list->matches(&component)) list->entries.push_back({component.creationIndex, &component});
}

void Scene::RemoveFromTypedLists(Component& component) {
    for (auto& list : typedLists) {
        if (!list || !list->matches(&component)) continue;
        auto it =
            std::lower_bound(list->entries.begin(), list->entries.end(), component.creationIndex,
                             [](const TypedEntry& e, uint64_t index) { return e.creationIndex < index; });
        if (it != list->entries.end() && it->creationIndex == component.creationIndex && it->component) {
            // The entry keeps its creationIndex when its pointer is nulled, so the list stays
            // searchable until Compact erases it.
            it->component = nullptr;
            ++list->removed;
            needsCompact = true;
        }
    }
}

// Runs the hooks a behaviour is due, in the order OnCreate, OnEnable, then a queued start. Each
// flag is set before its hook, so a hook that toggles the behaviour and re-enters here does not
// repeat it. The id is taken first because either hook may destroy the behaviour.
void Scene::Activate(Behaviour& behaviour) {
    ObjectId id = behaviour.Id();
    if (!behaviour.created) {
        behaviour.created = true;
        behaviour.OnCreate();
        if (!Object::Find(id)) return;
    }
    if (!behaviour.enabled || !behaviour.GetSceneObject().activeInHierarchy || behaviour.enableNotified)
        return;
    behaviour.enableNotified = true;
    behaviour.OnEnable();
    if (!Object::Find(id)) return;
    // startQueued prevents a second entry when the behaviour is switched off and on before its
    // start has run. enableNotified is tested again because OnEnable may have disabled it.
    if (!behaviour.started && !behaviour.startQueued && behaviour.enableNotified) {
        behaviour.startQueued = true;
        pendingStarts.push_back(&behaviour);
    }
}

void Scene::Deactivate(Behaviour& behaviour) {
    // OnDisable runs only to match an earlier OnEnable, so repeated calls, as during teardown, do
    // nothing.
    if (!behaviour.enableNotified) return;
    behaviour.enableNotified = false;
    behaviour.OnDisable();
}

void Scene::EnabledChanged(Behaviour& behaviour) {
    SceneObject& object = behaviour.GetSceneObject();
    // A behaviour still waiting in a batch is left alone here; EndBatch reads its enabled flag
    // when its turn comes.
    if (object.isTemplate || behaviour.pendingCreate || behaviour.dead || !object.activeInHierarchy) return;
    if (behaviour.enabled)
        Activate(behaviour);
    else
        Deactivate(behaviour);
}

void Scene::ActiveStateChanged(SceneObject& object) {
    if (object.isTemplate) return;
    Transform* parent = object.transform->Parent();
    RefreshActive(object, !parent || parent->GetSceneObject().activeInHierarchy);
}

// Carries a change of active state down the tree, parents before children. An object whose
// effective state stays the same ends the walk there: a child with activeSelf off is unaffected
// when its parent is switched on.
void Scene::RefreshActive(SceneObject& object, bool parentActive) {
    bool active = parentActive && object.activeSelf;
    if (active == object.activeInHierarchy || object.dead) return;
    object.activeInHierarchy = active;
    Scheduler& scheduler = Engine::Current().GetScheduler();
    for (size_t i = 0; i < object.components.size(); ++i) {
        auto* behaviour = AsBehaviour(object.components[i].get());
        if (!behaviour || behaviour->dead || behaviour->pendingCreate) continue;
        if (active) {
            Activate(*behaviour);
        } else {
            Deactivate(*behaviour);
            // Deactivating the object stops its routines, whereas EnabledChanged, for a single
            // behaviour, leaves them alone.
            if (behaviour->routineCount > 0) scheduler.StopAllOf(*behaviour);
        }
        if (object.activeInHierarchy != active) return; // a hook changed it again and already propagated
    }
    Transform& transform = *object.transform;
    for (size_t i = 0; i < transform.ChildCount();) {
        Transform* child = transform.GetChild(i);
        RefreshActive(child->GetSceneObject(), active);
        if (transform.GetChild(i) == child) ++i; // otherwise a hook destroyed it and the next one moved up
    }
}

void Scene::BeginBatch() {
    ++batchDepth;
}

void Scene::EndBatch() {
    if (batchDepth == 0) {
        Log::Error("Scene::EndBatch without BeginBatch");
        return;
    }
    if (--batchDepth > 0) return;
    // The list is moved out first because hooks below may open and close batches of their own,
    // which fill batchCreated again.
    std::vector<Component*> created;
    created.swap(batchCreated);
    std::vector<ObjectId> ids;
    ids.reserve(created.size());
    for (Component* c : created)
        ids.push_back(c->Id());
    for (size_t i = 0; i < created.size(); ++i) {
        if (!Object::Find(ids[i])) continue;
        auto* behaviour = static_cast<Behaviour*>(created[i]);
        // Cleared one at a time, so a hook that enables a later member does not activate it early.
        // Members on inactive objects get OnCreate when RefreshActive first reaches them.
        behaviour->pendingCreate = false;
        if (behaviour->GetSceneObject().activeInHierarchy) Activate(*behaviour);
    }
}

// Clones inside a batch so that no hook runs on a half-built tree. The context closes after Remap
// and before EndBatch, so hooks see redirected references and their own copies are not tracked.
// The result is null if a hook destroyed the clone.
SceneObject* Scene::Instantiate(const SceneObject& source, Transform* parent) {
    BeginBatch();
    SceneObject* clone;
    {
        CloneContext context;
        clone = CloneTree(source, parent, false);
        context.Remap();
    }
    ObjectId id = clone->Id();
    EndBatch();
    return static_cast<SceneObject*>(Object::Find(id));
}

SceneObject* Scene::Instantiate(const SceneObject& source, const Vector3& position,
                                const Quaternion& rotation, Transform* parent) {
    BeginBatch();
    SceneObject* clone;
    {
        CloneContext context;
        clone = CloneTree(source, parent, false);
        context.Remap();
    }
    // Placed before the batch ends, so OnCreate and OnEnable already see the final pose.
    clone->transform->SetPositionAndRotation(position, rotation);
    ObjectId id = clone->Id();
    EndBatch();
    return static_cast<SceneObject*>(Object::Find(id));
}

SceneObject* Scene::CloneTree(const SceneObject& source, Transform* parent, bool keepTemplate) {
    auto owned = std::unique_ptr<SceneObject>(new SceneObject(source, SceneObject::CloneTag{}));
    SceneObject* object = owned.get();
    object->name = source.name;
    object->tag = source.tag;
    object->layer = source.layer;
    object->activeSelf = source.activeSelf;
    // With keepTemplate false, as Instantiate passes it, cloning a template gives live objects.
    object->isTemplate = keepTemplate && source.isTemplate;
    object->storageIndex = objects.size();
    objects.push_back(std::move(owned));
    object->transform = static_cast<Transform*>(
        AttachComponent(*object, CloneComponent<Transform>(*source.transform), ComponentTypeOf<Transform>()));
    if (parent) object->transform->SetParent(parent, false);
    // Must be settled before the components below are attached, since AttachComponent reads it
    // when no batch is open.
    object->activeInHierarchy = object->activeSelf && (!parent || parent->GetSceneObject().activeInHierarchy);
    for (size_t i = 1; i < source.components.size(); ++i) {
        const Component& component = *source.components[i];
        if (component.dead) continue;
        // A component type without a clone function is reported and left out; the rest of the tree
        // is still cloned.
        if (!component.type->clone) {
            Log::Error(std::string("Cannot clone component ") + component.type->name +
                           ": it cannot be copied",
                       &source);
            continue;
        }
        AttachComponent(*object, component.type->clone(component), *component.type);
    }
    const Transform& sourceTransform = *source.transform;
    for (size_t i = 0; i < sourceTransform.ChildCount(); ++i)
        CloneTree(sourceTransform.GetChild(i)->GetSceneObject(), object->transform, keepTemplate);
    return object;
}

// Queues the target for ProcessDestroyQueue, or for later if delay is positive: at time 10 a delay
// of 2.5 falls due at 12.5. Ids are stored rather than pointers, so a target that dies sooner is
// simply not found. destroyPending keeps repeated requests from queueing it twice.
void Scene::Destroy(Object* target, float delay) {
    if (!target) return;
    if (delay > 0) {
        delayedDestroys.push_back({target->Id(), Engine::Current().GetClock().time + delay});
        return;
    }
    if (auto* object = target->AsSceneObject()) {
        if (object->destroyPending) return;
        object->destroyPending = true;
    } else if (auto* component = target->AsComponent()) {
        if (component->destroyPending) return;
        component->destroyPending = true;
    }
    destroyQueue.push_back(target->Id());
}

// Unlike Destroy, this runs the OnDisable and OnDestroy hooks before it returns.
void Scene::DestroyImmediate(Object* target) {
    if (!target) return;
    if (auto* object = target->AsSceneObject()) {
        TearDown(*object);
    } else if (auto* component = target->AsComponent()) {
        if (&component->Type() == &ComponentTypeOf<Transform>()) {
            Log::Error("A Transform cannot be destroyed on its own; destroy its scene object", component);
            return;
        }
        TearDown(*component);
    }
    // The memory is freed at the next safe point: the caller may be a hook, a routine or a teardown
    // that still walks this object's tree. Nothing can reach it meanwhile: it reads as destroyed.
}

void Scene::KeepAcrossLoads(SceneObject& object) {
    SceneObject* root = &object;
    if (object.transform->Parent()) {
        Log::Warning("KeepAcrossLoads applies to a whole tree; keeping the root of this object", &object);
        root = &object.transform->Root()->GetSceneObject();
    }
    // The flag belongs on the root because UnloadAllExceptKept looks at roots only.
    root->keptAcrossLoads = true;
}

// Lists parents before their children, depth first: A with children B and D, where B holds C,
// gives A, B, C, D.
void Scene::CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) const {
    out.push_back(&root);
    for (size_t i = 0; i < root.transform->ChildCount(); ++i)
        CollectSubtree(root.transform->GetChild(i)->GetSceneObject(), out);
}

void Scene::TearDown(Component& component) {
    if (component.dead) return;
    // Set before any hook runs, so an OnDisable or OnDestroy that destroys this component again
    // returns at the check above.
    component.dead = true;
    if (!component.owner->isTemplate) RemoveFromTypedLists(component);
    if (auto* behaviour = AsBehaviour(&component)) {
        Scheduler& scheduler = Engine::Current().GetScheduler();
        if (!component.owner->isTemplate) {
            Deactivate(*behaviour);
            // Routines and invokes are stopped after OnDisable, which also catches those it
            // started.
            if (behaviour->routineCount > 0) scheduler.StopAllOf(*behaviour);
            if (behaviour->invokeCount > 0) scheduler.CancelInvokesOf(*behaviour);
            // OnDestroy pairs with OnCreate: a behaviour that was never active gets neither.
            if (behaviour->created) behaviour->OnDestroy();
            Unregister(*behaviour);
        }
    }
    // The id is retired only after the hooks, so handles to this component still resolve inside
    // its OnDestroy.
    component.Retire();
    component.owner->hasEmptySlots = true;
    needsCompact = true;
}

void Scene::TearDown(SceneObject& root) {
    if (root.dead) return;
    std::vector<SceneObject*> subtree;
    // The tree is listed before any hook can change it, and all of it is marked dead at once, so a
    // hook that destroys a child or changes its active state finds nothing left to do.
    CollectSubtree(root, subtree);
    for (SceneObject* object : subtree)
        object->dead = true;
    // Disable everything first so OnDestroy handlers see a quiet tree.
    Scheduler& scheduler = Engine::Current().GetScheduler();
    for (SceneObject* object : subtree) {
        for (size_t i = 0; i < object->components.size(); ++i) {
            auto* behaviour = AsBehaviour(object->components[i].get());
            if (!behaviour || behaviour->dead || object->isTemplate) continue;
            Deactivate(*behaviour);
            if (behaviour->routineCount > 0) scheduler.StopAllOf(*behaviour);
            if (behaviour->invokeCount > 0) scheduler.CancelInvokesOf(*behaviour);
        }
    }
    for (SceneObject* object : subtree) {
        // Components go in reverse order, so the Transform at index 0 is still alive while the
        // behaviours' OnDestroy hooks run.
        for (size_t i = object->components.size(); i-- > 0;)
            TearDown(*object->components[i]);
        object->Retire();
    }
    root.transform->DetachFromParent();
    needsCompact = true;
}

void Scene::RunDueDestroys(double now) {
    for (size_t i = 0; i < delayedDestroys.size();) {
        if (delayedDestroys[i].at <= now) {
            // A due target goes through the normal queue, so it is torn down by the next
            // ProcessDestroyQueue and not here.
            if (Object* target = Object::Find(delayedDestroys[i].target)) Destroy(target, 0);
            delayedDestroys.erase(delayedDestroys.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void Scene::ProcessDestroyQueue() {
    // Repeats until the queue stays empty, so objects that OnDestroy handlers destroy go in the
    // same call. A component whose object went earlier in the batch is no longer found and is
    // skipped.
    while (!destroyQueue.empty()) {
        std::vector<ObjectId> batch;
        batch.swap(destroyQueue);
        for (ObjectId id : batch) {
            Object* target = Object::Find(id);
            if (!target) continue;
            if (auto* object = target->AsSceneObject())
                TearDown(*object);
            else if (auto* component = target->AsComponent())
                TearDown(*component);
        }
        batch.clear();
        if (destroyQueue.empty()) destroyQueue.swap(batch); // keep the buffer
    }
    Compact();
}

void Scene::Compact() {
    // needsCompact stays set when this returns early, so a later call does the work once no loop
    // or batch holds raw pointers.
    if (!needsCompact || dispatchDepth > 0 || batchDepth > 0) return;
    needsCompact = false;
    std::erase(pendingStarts, nullptr);
    // This reads b->dead, so it must come before the loop below frees the dead behaviours.
    std::erase_if(pendingStarts, [](Behaviour* b) { return b->dead; });
    for (size_t i = 0; i < objects.size();) {
        SceneObject& object = *objects[i];
        if (object.dead) {
            // The last object fills the gap and is examined next, as i does not advance. Storage
            // order therefore differs from creation order, and RootObjects has to sort.
            objects[i] = std::move(objects.back());
            objects[i]->storageIndex = i;
            objects.pop_back();
            continue;
        }
        if (object.hasEmptySlots) {
            std::erase_if(object.components, [](const std::unique_ptr<Component>& c) { return c->dead; });
            object.hasEmptySlots = false;
        }
        ++i;
    }
    for (auto& list : typedLists) {
        if (!list || list->removed == 0) continue;
        std::erase_if(list->entries, [](const TypedEntry& e) { return !e.component; });
        list->removed = 0;
    }
    SortIfNeeded();
}

void Scene::RunPendingStarts() {
    SortIfNeeded();
    // Starts queued by OnStart itself run in a further round of the same call, after the current
    // batch, even if their order is lower.
    while (!pendingStarts.empty()) {
        std::vector<Behaviour*> batch;
        batch.swap(pendingStarts);
        std::sort(batch.begin(), batch.end(), DispatchBefore);
        std::vector<ObjectId> ids;
        ids.reserve(batch.size());
        for (Behaviour* b : batch)
            ids.push_back(b->Id());
        // Holds off Compact, so the raw pointers in batch stay valid while OnStart hooks destroy
        // things.
        ++dispatchDepth;
        for (size_t i = 0; i < batch.size(); ++i) {
            if (!Object::Find(ids[i])) continue;
            Behaviour& b = *batch[i];
            b.startQueued = false;
            // A behaviour disabled before its turn is passed over; with startQueued cleared, its
            // next Activate queues it again.
            if (b.started || !b.enableNotified) continue;
            // Set even when there is no OnStart hook, because Dispatch calls only started
            // behaviours.
            b.started = true;
            if (b.UsesHook(Behaviour::HOOK_START)) b.OnStart();
        }
        --dispatchDepth;
    }
    Compact();
}

// Behaviours added during the pass wait for the next one; removed ones read as null.
void Scene::Dispatch(HookList list, void (Behaviour::*hook)()) {
    ++dispatchDepth;
    // This refers to the vector, not its buffer, so a hook may add behaviours and make it
    // reallocate; the fixed count leaves those out of this pass.
    const std::vector<Behaviour*>& items = hookLists[list].items;
    const size_t count = items.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = items[i];
        // Tested at each turn, so a behaviour disabled by an earlier hook in the same pass is not
        // called.
        if (b && b->started && b->enableNotified) (b->*hook)();
    }
    --dispatchDepth;
}

void Scene::DispatchPhysicsStep() {
    Dispatch(PHYSICS_STEP_LIST, &Behaviour::OnPhysicsStep);
}
void Scene::DispatchFrame() {
    Dispatch(FRAME_LIST, &Behaviour::OnFrame);
}
void Scene::DispatchLateFrame() {
    Dispatch(LATE_FRAME_LIST, &Behaviour::OnLateFrame);
}
void Scene::DispatchIK() {
    Dispatch(IK_LIST, &Behaviour::OnIK);
}

// Templates survive because RootObjects leaves them out. The dead check is needed since tearing
// down one root may run a hook that destroys another.
void Scene::UnloadAllExceptKept() {
    std::vector<SceneObject*> roots;
    RootObjects(roots);
    for (SceneObject* root : roots)
        if (!root->keptAcrossLoads && !root->dead) TearDown(*root);
    // Kept objects still go when their delay runs out.
    std::erase_if(delayedDestroys, [](const DelayedDestroy& d) { return !Object::Find(d.target); });
    Compact();
}

// Unlike UnloadAllExceptKept, this takes templates and kept objects as well.
void Scene::DestroyEverything() {
    std::vector<SceneObject*> roots;
    for (auto& object : objects)
        if (!object->dead && !object->transform->Parent()) roots.push_back(object.get());
    for (SceneObject* root : roots)
        TearDown(*root);
    destroyQueue.clear();
    delayedDestroys.clear();
    pendingStarts.clear();
    // Compact returns early while either depth is above zero, so both are reset first.
    dispatchDepth = 0;
    batchDepth = 0;
    Compact();
    objects.clear();
    for (DispatchList& list : hookLists)
        list = DispatchList{};
    for (auto& list : typedLists) {
        if (!list) continue;
        // The lists themselves remain with their match functions, so components attached later are
        // still entered.
        list->entries.clear();
        list->removed = 0;
    }
}

size_t Scene::ObjectCount() const {
    size_t n = 0;
    for (const auto& object : objects)
        n += !object->dead && !object->isTemplate;
    return n;
}

void Scene::ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeTemplates) const {
    // Indexed because visit may create objects and make the vector reallocate; those added at the
    // end are visited too.
    for (size_t i = 0; i < objects.size(); ++i) {
        SceneObject& object = *objects[i];
        if (object.dead || (object.isTemplate && !includeTemplates)) continue;
        visit(object);
    }
}

void Scene::RootObjects(std::vector<SceneObject*>& out) const {
    // In creation order, which is the hierarchy order of the roots.
    std::vector<SceneObject*> roots;
    for (const auto& object : objects)
        if (!object->dead && !object->isTemplate && !object->transform->Parent())
            roots.push_back(object.get());
    std::sort(roots.begin(), roots.end(), [](const SceneObject* a, const SceneObject* b) {
        return a->transform->CreationIndex() < b->transform->CreationIndex();
    });
    out.insert(out.end(), roots.begin(), roots.end());
}

// Tries root names first, so a root wins over a nested object of the same name. For
// "Arena/Gate/Lock" it looks for a root "Arena" and passes "Gate/Lock" to its Transform; if that
// fails, further roots with the same name are tried. Inactive objects are found too.
SceneObject* Scene::FindObject(std::string_view nameOrPath) const {
    std::string_view first = nameOrPath.substr(0, nameOrPath.find('/'));
    std::vector<SceneObject*> roots;
    RootObjects(roots);
    for (SceneObject* root : roots) {
        if (root->name != first) continue;
        if (first.size() == nameOrPath.size()) return root;
        if (Transform* t = root->transform->Find(nameOrPath.substr(first.size() + 1)))
            return &t->GetSceneObject();
    }
    // A plain name matches any object, depth first from the roots.
    if (nameOrPath.find('/') == std::string_view::npos) {
        for (SceneObject* root : roots) {
            std::vector<SceneObject*> subtree;
            CollectSubtree(*root, subtree);
            for (SceneObject* o : subtree)
                if (o->name == nameOrPath) return o;
        }
    }
    return nullptr;
}

} // namespace platform
