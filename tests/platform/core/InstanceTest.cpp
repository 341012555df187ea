// Registered instances: the first live one holds the instance; a kept one outlives scene loads, and
// the copy a reloaded scene brings along goes at once, leaving its object.
#include "CoreTestSupport.h"

#include "platform/core/Instance.h"
#include "platform/core/SceneLoader.h"

#include <vector>

using namespace platform;
using namespace coretest;

namespace {

// Checks the two ways a behaviour can put itself into a static Ref from OnCreate. LocalService
// uses RegisterInstance, under which a later component lives on without becoming the instance.
// KeptService uses ClaimPersistentInstance, which returns false for a copy, so the copy's set-up
// is skipped. The Refs are static and outlive a single test, so the fixture resets them before
// each one.
class LocalService : public Behaviour {
public:
    static inline Ref<LocalService> instance;

protected:
    void OnCreate() override { RegisterInstance(instance, *this); }
};

class KeptService : public Behaviour {
public:
    static inline Ref<KeptService> instance;
    int* setUps = nullptr; // counts the set-up that follows a successful claim

protected:
    void OnCreate() override {
        // The set-up must stay behind this check: a false result means another instance holds the
        // Ref and this component is the one that goes.
        if (!ClaimPersistentInstance(instance, *this)) return;
        if (setUps) ++*setUps;
    }
};

class InstanceTest : public CoreTest {
protected:
    void SetUp() override {
        LocalService::instance.Reset();
        KeptService::instance.Reset();
    }
    std::vector<SceneObject*> ObjectsNamed(const std::string& name) {
        std::vector<SceneObject*> found;
        engine.GetScene().ForEachObject([&](SceneObject& object) {
            if (object.name == name) found.push_back(&object);
        });
        return found;
    }
};

TEST_F(InstanceTest, TheFirstLiveOneIsTheInstanceUntilItIsDestroyed) {
    LocalService* first = SceneObject::Create("first")->AddComponent<LocalService>();
    LocalService* second = SceneObject::Create("second")->AddComponent<LocalService>();
    EXPECT_EQ(LocalService::instance.Get(), first);
    EXPECT_NE(second, nullptr) << "a later one stays; it only is not the instance";

    Destroy(&first->GetSceneObject());
    RunFrames(1);
    EXPECT_FALSE(LocalService::instance) << "reads as none once its holder is gone";
    LocalService* third = SceneObject::Create("third")->AddComponent<LocalService>();
    EXPECT_EQ(LocalService::instance.Get(), third) << "the next one created takes over";
}

TEST_F(InstanceTest, AKeptInstanceOutlivesLoadsAndTheCopyEachReloadBringsGoesAtOnce) {
    int setUps = 0;
    // The builder writes setUps through the pointer that AddComponent returns, before OnCreate has
    // run, because creation in a scene builder waits until the batch closes. Otherwise the first
    // load would count nothing, and a reload's copy would already be gone when the field is
    // written.
    engine.GetSceneLoader().Register(
        0, "Island", [&] { SceneObject::Create("Services")->AddComponent<KeptService>()->setUps = &setUps; });
    SceneManager::LoadScene(0);
    RunFrames(1);
    KeptService* first = KeptService::instance.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(setUps, 1);

    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        SceneManager::LoadScene(0);
        RunFrames(1);
        EXPECT_EQ(KeptService::instance.Get(), first) << "kept across the load";
        EXPECT_EQ(setUps, 1) << "the copy stopped at its claim";
        const std::vector<SceneObject*> services = ObjectsNamed("Services");
        // Still two after the second reload, not three: the emptied object of the previous load
        // went with its scene.
        ASSERT_EQ(services.size(), 2u) << "the kept object and the reloaded scene's own";
        // The order in which the scene visits its objects is not assumed, so the kept one is told
        // apart by address.
        SceneObject* reloaded = services[0] == &first->GetSceneObject() ? services[1] : services[0];
        EXPECT_EQ(reloaded->GetComponent<KeptService>(), nullptr) << "only the copy's component went";
    }
}

} // namespace
