/*
 * Runs the engine end to end with two small behaviours and checks what user code can observe.
 * Probe writes its lifecycle callbacks to a shared journal and counts frames; Waiter counts how
 * far its routine has got. The tests create objects, step the engine with RunFrame, then look at
 * counters, references and object counts. The journal must be set before a probe is created.
 */
#include "platform/core/Engine.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/Transform.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace platform;

namespace {
// Points at a vector local to the running test, and Probe uses it unchecked. The engine's inner
// block ends before this is reset to null, so callbacks during teardown still have a journal.
std::vector<std::string>* journal;

class Probe : public Behaviour {
public:
    std::string label;
    Ref<Probe> other;
    int frames = 0;

protected:
    void OnCreate() override { journal->push_back(label + ":create"); }
    void OnEnable() override { journal->push_back(label + ":enable"); }
    void OnStart() override { journal->push_back(label + ":start"); }
    void OnFrame() override { ++frames; }
    void OnDisable() override { journal->push_back(label + ":disable"); }
    void OnDestroy() override { journal->push_back(label + ":destroy"); }
};

class Waiter : public Behaviour {
public:
    int steps = 0;
    Routine Run() {
        ++steps;
        co_await Wait(0.1f);
        ++steps;
        co_await NextFrame();
        ++steps;
    }

protected:
    void OnStart() override { StartRoutine(Run()); }
};
} // namespace

TEST(CoreSmoke, LifecycleCloneAndRoutines) {
    std::vector<std::string> log;
    journal = &log;
    {
        Engine engine;
        SceneObject* a = SceneObject::Create("a");
        auto* pa = a->AddComponent<Probe>();
        pa->label = "a";
        SceneObject* child = SceneObject::Create("child", &a->GetTransform());
        auto* pc = child->AddComponent<Probe>();
        pc->label = "c";
        pa->other = pc;
        engine.RunFrame(1 / 60.f);
        EXPECT_EQ(pa->frames, 1);

        SceneObject* clone = Instantiate(*a);
        auto* clonedProbe = clone->GetComponent<Probe>();
        ASSERT_NE(clonedProbe, nullptr);
        // References inside the cloned tree are remapped: the copy of a points at the copy of
        // child, not at the original.
        EXPECT_NE(clonedProbe->other.Get(), pc);
        EXPECT_EQ(clonedProbe->other.Get(),
                  clone->GetTransform().GetChild(0)->GetSceneObject().GetComponent<Probe>());

        Ref<Probe> ref = pc;
        Destroy(child);
        // Destroy takes effect by the end of the next frame; until then references still hold.
        EXPECT_TRUE(ref);
        engine.RunFrame(1 / 60.f);
        EXPECT_FALSE(ref);
        EXPECT_FALSE(pa->other);

        auto* w = SceneObject::Create("w")->AddComponent<Waiter>();
        Ref<Waiter> wr = w;
        for (int i = 0; i < 3; ++i)
            engine.RunFrame(1 / 60.f);
        // Three frames are 0.05 s, short of the 0.1 s wait, so only the first step has run.
        EXPECT_EQ(w->steps, 1);
        for (int i = 0; i < 10; ++i)
            engine.RunFrame(1 / 60.f);
        // Thirteen frames are about 0.22 s, past both the wait and the extra frame.
        EXPECT_EQ(w->steps, 3);
    }
    journal = nullptr;
    // The label is still empty here because the test assigns it after AddComponent returns.
    EXPECT_EQ(log[0], ":create"); // outside a batch, OnCreate runs inside AddComponent
}

TEST(CoreSmoke, SceneReloadKeepsKeptObjects) {
    std::vector<std::string> log;
    journal = &log;
    {
        Engine engine;
        int builds = 0;
        engine.GetSceneLoader().Register(0, "Main", [&] {
            ++builds;
            auto* p = SceneObject::Create("p")->AddComponent<Probe>();
            p->label = "p" + std::to_string(builds);
            if (builds == 1) {
                auto* k = SceneObject::Create("kept")->AddComponent<Probe>();
                k->label = "k";
                KeepAcrossLoads(k->GetSceneObject());
            }
        });
        SceneManager::LoadScene(0);
        engine.RunFrame(1 / 60.f);
        EXPECT_EQ(engine.GetScene().ObjectCount(), 2u);
        SceneManager::LoadScene("Main");
        engine.RunFrame(1 / 60.f);
        EXPECT_EQ(builds, 2);
        // The second load replaces p1 with p2 while kept stays, so the count is two again, not
        // three.
        EXPECT_EQ(engine.GetScene().ObjectCount(), 2u);
        EXPECT_NE(engine.GetScene().FindObject("kept"), nullptr);
    }
    journal = nullptr;
}
