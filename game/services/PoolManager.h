#pragma once
// PoolManager: reusable scene objects for things made very often (bullets). A pool's stock parent holds
// the objects not in use, with a preserved master at child 0 that new clones are made from; taken
// objects move under the pool's active parent. Users give an object back by deactivating it: every
// frame the manager moves deactivated objects back into stock. Nothing is ever destroyed.
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

#include <vector>

class PoolManager : public platform::Behaviour {
public:
    class Pool {
    public:
        platform::Ref<platform::Transform> poolParent;       // stock; authored children are inactive
        platform::Ref<platform::Transform> activePoolParent; // objects in use, made at start

        void Initialize(platform::Transform& owner);
        platform::Transform* GetCurrentChild(); // none when the pool has no master
        void RefillPool();
    };

    static inline platform::Ref<PoolManager> instance;

    std::vector<Pool> pools; // a pool's id is its index

    // An active object of the pool, under its active parent, where it last was; the caller places it.
    platform::Transform* GetObjFromPool(int poolID);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
};
