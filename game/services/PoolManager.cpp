/*
 * Recycles scene objects by moving them between two parents, so the hierarchy itself records what
 * is free and what is in use. OnStart prepares each pool, GetObjFromPool takes an object out and
 * switches it on, and OnFrame collects those switched off. Preparation has to come first, since it
 * makes the active parent and the master.
 */
#include "game/services/PoolManager.h"

#include "platform/core/Instance.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"

#include <string>

using platform::SceneObject;
using platform::Transform;

void PoolManager::Pool::Initialize(Transform& owner) {
    Transform* stock = poolParent.Get();
    if (!stock) return;
    SceneObject* active = SceneObject::Create(stock->GetSceneObject().name + "_active");
    active->GetTransform().SetParent(&owner, true);
    activePoolParent = &active->GetTransform();

    if (stock->ChildCount() == 0) {
        platform::Log::Error(
            "Please add pool object to the pool parent(" + stock->GetSceneObject().name + ")", stock);
        return;
    }
    // The copy is moved to child 0 as the master and the authored object shifts to child 1, so a
    // stock of one becomes two and the authored object can still be handed out.
    SceneObject* master = platform::Instantiate(stock->GetChild(0)->GetSceneObject(), stock);
    if (!master) return;
    master->GetTransform().SetAsFirstSibling();
    master->name += "_preserved";
}

Transform* PoolManager::Pool::GetCurrentChild() {
    Transform* stock = poolParent.Get();
    Transform* active = activePoolParent.Get();
    if (!stock || !active || stock->ChildCount() == 0) return nullptr;
    Transform* taken;
    // Fewer than two children means only the master is left. It is cloned straight into the active
    // parent and never handed out itself.
    if (stock->ChildCount() < 2) {
        SceneObject* clone = platform::Instantiate(stock->GetChild(0)->GetSceneObject(), active);
        if (!clone) return nullptr;
        taken = &clone->GetTransform();
    } else {
        taken = stock->GetChild(1);
        taken->SetParent(active, true);
    }
    // Must happen before the next OnFrame, or RefillPool would take the object straight back to
    // stock.
    taken->GetSceneObject().SetActive(true);
    return taken;
}

void PoolManager::Pool::RefillPool() {
    Transform* stock = poolParent.Get();
    Transform* active = activePoolParent.Get();
    if (!stock || !active) return;
    // A child sent back makes the next one move up, so the same index is looked at again.
    for (size_t i = 0; i < active->ChildCount();) {
        Transform* child = active->GetChild(i);
        // Looks at the object's own flag, so hiding a parent does not return its children.
        if (!child->GetSceneObject().ActiveSelf())
            child->SetParent(stock, true);
        else
            ++i;
    }
}

void PoolManager::OnCreate() {
    platform::RegisterInstance(instance, *this);
}

void PoolManager::OnStart() {
    for (Pool& pool : pools)
        pool.Initialize(GetTransform());
}

void PoolManager::OnFrame() {
    for (Pool& pool : pools)
        pool.RefillPool();
}

// An object deactivated this frame is available only after the next OnFrame; a request before that
// may make a clone instead. Callers must handle a null result.
Transform* PoolManager::GetObjFromPool(int poolID) {
    if (poolID < 0 || static_cast<size_t>(poolID) >= pools.size()) {
        platform::Log::Error("No pool with id " + std::to_string(poolID) + " (this manager has " +
                                 std::to_string(pools.size()) + ")",
                             this);
        return nullptr;
    }
    Transform* taken = pools[static_cast<size_t>(poolID)].GetCurrentChild();
    if (!taken)
        platform::Log::Error("Pool " + std::to_string(poolID) +
                                 " has nothing to give: its stock parent is missing or empty",
                             this);
    return taken;
}
