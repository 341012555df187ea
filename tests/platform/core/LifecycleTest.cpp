// When behaviours are created, started and destroyed.
#include "CoreTestSupport.h"

#include "platform/core/Log.h"

using namespace platform;
using namespace coretest;

namespace {

// Drives objects through frames and compares the order in which their hooks write to a shared
// journal. Recorders add entries of the form "label.Hook"; a test builds its objects, usually
// clears the journal, runs frames and compares what was written. The derived recorders do one more
// thing inside a hook, such as spawning or destroying, to test changes made in the middle of a
// pass. Label and journal have to be set before the first hook runs, which is why many tests use
// AddConfigured instead of a bare AddComponent.
class LifecycleTest : public CoreTest {};

struct FirstFrameCase {
    const char* name;
    float deltaTime;
    Journal expected;
};

class OnStartTest : public CoreTest, public ::testing::WithParamInterface<FirstFrameCase> {};

TEST_P(OnStartTest, StartRunsOnceBeforeTheFirstOtherHook) {
    Recorder* r = MakeRecorder("r");
    journal.clear(); // OnCreate and OnEnable ran inside AddComponent
    // The first frame is run with the length of the case, so OnStart is shown to come before
    // OnPhysicsStep when there is one, and before OnFrame when there is none.
    engine.RunFrame(GetParam().deltaTime);
    EXPECT_EQ(journal, GetParam().expected);

    // Both ways of switching off and on again are tried. The journal is not cleared after the
    // first frame, so a count of 1 at the end means that neither brought a second OnStart.
    r->SetEnabled(false);
    r->GetSceneObject().SetActive(false);
    r->GetSceneObject().SetActive(true);
    r->SetEnabled(true);
    RunFrames(3, GetParam().deltaTime);
    EXPECT_EQ(Count(journal, "r.OnStart"), 1);
}

// A frame of 1/60 s, about 0.0167 s, is too short for a physics step, while 0.04 s holds two.
INSTANTIATE_TEST_SUITE_P(Frames, OnStartTest,
                         ::testing::Values(FirstFrameCase{"FrameWithoutPhysicsStep",
                                                          1.0f / 60.0f,
                                                          {"r.OnStart", "r.OnFrame", "r.OnLateFrame"}},
                                           FirstFrameCase{"FrameWithPhysicsSteps",
                                                          0.04f,
                                                          {"r.OnStart", "r.OnPhysicsStep", "r.OnPhysicsStep",
                                                           "r.OnFrame", "r.OnLateFrame"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Creates a recorder from inside its own OnFrame, once.
class Spawner : public Recorder {
public:
    bool spawn = false;
    Ref<Recorder> spawned;

protected:
    void OnFrame() override {
        Recorder::OnFrame();
        if (!spawn) return;
        // Cleared before the child is made, so later frames do not spawn again.
        spawn = false;
        SceneObject* object = SceneObject::Create("child");
        // The child's OnCreate and OnEnable run before AddConfigured returns, so its label and
        // journal must be set in this callback for those entries to be recorded. The child writes
        // to the spawner's journal, which gives one common order.
        spawned = AddConfigured<Recorder>(*object, [this](Recorder& r) {
            r.label = "child";
            r.journal = journal;
        });
    }
};

TEST_F(LifecycleTest, ObjectCreatedDuringFrameStartsBeforeThatFramesLateHooks) {
    Spawner* spawner = MakeRecorder<Spawner>("spawner");
    RunFrames(1);
    journal.clear();
    spawner->spawn = true;
    RunFrames(1);
    // The child is too late for this frame's OnFrame, yet it is started in time for OnLateFrame.
    // From the next frame on it gets both, after the spawner. Physics steps are filtered out
    // because they depend on the frame length and not on what is tested here.
    EXPECT_EQ(WithoutSteps(journal), (Journal{"spawner.OnFrame", "child.OnCreate", "child.OnEnable",
                                              "child.OnStart", "spawner.OnLateFrame", "child.OnLateFrame"}));
    journal.clear();
    RunFrames(1);
    EXPECT_EQ(WithoutSteps(journal),
              (Journal{"spawner.OnFrame", "child.OnFrame", "spawner.OnLateFrame", "child.OnLateFrame"}));
}

enum class Inactive { Self, Parent, SelfInBatch };

struct InactiveCase {
    const char* name;
    Inactive how;
};

class InactiveCreationTest : public CoreTest, public ::testing::WithParamInterface<InactiveCase> {};

// One body serves three cases: the object itself is inactive, its parent is, or the component is
// configured in a batch on an inactive object. In each of them the hooks must wait until the
// toggled object is activated.
TEST_P(InactiveCreationTest, CreationWaitsForTheFirstActivation) {
    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* object = SceneObject::Create("object", &parent->GetTransform());
    SceneObject* toggled = GetParam().how == Inactive::Parent ? parent : object;
    toggled->SetActive(false);
    Recorder* r;
    if (GetParam().how == Inactive::SelfInBatch) {
        r = AddConfigured<Recorder>(*object, [&](Recorder& rec) {
            rec.label = "r";
            rec.journal = &journal;
        });
    } else {
        // Outside a batch the fields are set after AddComponent returns; nothing may have run by then.
        r = object->AddComponent<Recorder>();
        r->label = "r";
        r->journal = &journal;
    }
    ASSERT_NE(r, nullptr);
    RunFrames(3);
    // The message is evaluated only when the expectation fails, so front() is not called on an
    // empty journal.
    EXPECT_TRUE(journal.empty()) << journal.front();
    EXPECT_FALSE(r->IsActiveAndEnabled());

    toggled->SetActive(true);
    // No frame has run since SetActive(true), so OnCreate and OnEnable are shown to run inside
    // that call, while OnStart waits for the next frame.
    EXPECT_EQ(journal, (Journal{"r.OnCreate", "r.OnEnable"}));
    RunFrames(1);
    // Going inactive and back repeats only OnDisable and OnEnable; OnCreate and OnStart stay at
    // one entry each.
    toggled->SetActive(false);
    toggled->SetActive(true);
    EXPECT_EQ(WithoutSteps(journal), (Journal{"r.OnCreate", "r.OnEnable", "r.OnStart", "r.OnFrame",
                                              "r.OnLateFrame", "r.OnDisable", "r.OnEnable"}));
}

INSTANTIATE_TEST_SUITE_P(Objects, InactiveCreationTest,
                         ::testing::Values(InactiveCase{"InactiveSelf", Inactive::Self},
                                           InactiveCase{"InactiveParent", Inactive::Parent},
                                           InactiveCase{"InactiveSelfInBatch", Inactive::SelfInBatch}),
                         [](const auto& info) { return std::string(info.param.name); });

// OnDestroy is the counterpart of OnCreate: a behaviour that was never created, because its object
// was never active, is removed without either.
TEST_F(LifecycleTest, NeverActivatedBehaviourGetsNoHooksWhenDestroyed) {
    SceneObject* object = SceneObject::Create("object");
    object->SetActive(false);
    AddConfigured<Recorder>(*object, [&](Recorder& r) {
        r.label = "r";
        r.journal = &journal;
    });
    Destroy(object);
    RunFrames(1);
    EXPECT_TRUE(journal.empty());
}

TEST_F(LifecycleTest, DisabledBehaviourIsCreatedButNotEnabledOrStarted) {
    SceneObject* object = SceneObject::Create("object");
    Recorder* r = AddConfigured<Recorder>(*object, [&](Recorder& rec) {
        rec.label = "r";
        rec.journal = &journal;
        // Disabled inside the batch, before creation runs. OnCreate depends on the object being
        // active and still comes; OnEnable and OnStart depend on the component being enabled and
        // wait.
        rec.SetEnabled(false);
    });
    RunFrames(3);
    EXPECT_EQ(journal, (Journal{"r.OnCreate"}));
    EXPECT_FALSE(r->IsStarted());

    r->SetEnabled(true);
    RunFrames(1);
    EXPECT_EQ(WithoutSteps(journal),
              (Journal{"r.OnCreate", "r.OnEnable", "r.OnStart", "r.OnFrame", "r.OnLateFrame"}));

    // Disabled again: no frame hooks, and OnDisable once.
    journal.clear();
    r->SetEnabled(false);
    // The second call finds the component already disabled and must not add another OnDisable.
    r->SetEnabled(false);
    RunFrames(2);
    EXPECT_EQ(journal, (Journal{"r.OnDisable"}));
}

// Lower orders run first and equal ones keep their creation order. Created as late (10), early
// (-5), middle (default) and early2 (-5), they run as early, early2, middle, late.
TEST_F(LifecycleTest, ExecutionOrderBeatsCreationOrderInEveryPhase) {
    MakeRecorder<OrderedRecorder<10>>("late");
    MakeRecorder<OrderedRecorder<-5>>("early");
    MakeRecorder("middle");
    MakeRecorder<OrderedRecorder<-5>>("early2");
    journal.clear();
    // This frame is long enough for one physics step, so each of the four hooks is recorded once
    // per object.
    engine.RunFrame(0.02f);
    const Journal order{"early", "early2", "middle", "late"};
    // The journal is filtered by one hook at a time, so this compares the order within a phase and
    // not the order of the phases.
    for (const char* hook : {".OnStart", ".OnPhysicsStep", ".OnFrame", ".OnLateFrame"}) {
        Journal expected;
        for (const auto& label : order)
            expected.push_back(label + hook);
        Journal seen;
        for (const auto& e : journal)
            if (e.size() > std::string(hook).size() && e.ends_with(hook)) seen.push_back(e);
        EXPECT_EQ(seen, expected) << hook;
    }

    // One added later, and one removed, still keep the order.
    Destroy(engine.GetScene().FindObject("early"));
    RunFrames(1);
    // Created last but with the lowest order, so it has to be sorted in ahead of the existing ones
    // and not just appended.
    MakeRecorder<OrderedRecorder<-10>>("newest");
    journal.clear();
    RunFrames(2);
    EXPECT_EQ(Only(journal, "newest.OnFrame").size(), 2u);
    Journal frames;
    for (const auto& e : journal)
        if (e.ends_with(".OnFrame")) frames.push_back(e);
    EXPECT_EQ(frames, (Journal{"newest.OnFrame", "early2.OnFrame", "middle.OnFrame", "late.OnFrame",
                               "newest.OnFrame", "early2.OnFrame", "middle.OnFrame", "late.OnFrame"}));
}

// Destroys a victim during OnFrame and checks in OnLateFrame that it is still there.
class Killer : public Recorder {
public:
    Ref<SceneObject> victim;
    bool victimSeenInLateFrame = false;
    // Runs before the victim, whose order is the default, so the victim's own OnFrame comes after
    // Destroy was called on it and still has to run.
    int ExecutionOrder() const override { return -1; }

protected:
    void OnFrame() override {
        if (victim) Destroy(victim.Get());
    }
    // The cast asks the Ref whether its target is still alive; a deferred Destroy must leave it so
    // until the frame is over.
    void OnLateFrame() override { victimSeenInLateFrame = static_cast<bool>(victim); }
};

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    Recorder* victim = MakeRecorder("victim");
    Ref<Recorder> victimRef = victim;
    Ref<SceneObject> victimObject = &victim->GetSceneObject();
    // The killer is given no journal, so the expected entries are the victim's alone.
    auto* killer = SceneObject::Create("killer")->AddComponent<Killer>();
    killer->victim = victimObject;
    journal.clear();
    RunFrames(1);
    EXPECT_TRUE(killer->victimSeenInLateFrame);
    // The victim gets its full first frame, OnStart included, and only then the pair of teardown
    // hooks.
    EXPECT_EQ(journal, (Journal{"victim.OnStart", "victim.OnFrame", "victim.OnLateFrame", "victim.OnDisable",
                                "victim.OnDestroy"}));
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(victimObject);
    EXPECT_EQ(engine.GetScene().FindObject("victim"), nullptr);
}

struct DelayCase {
    const char* name;
    float delay;
    float deltaTime;
    float timeScale;
    int framesAlive; // still there after this many frames, gone after one more
    bool componentOnly;
};

class DelayedDestroyTest : public CoreTest, public ::testing::WithParamInterface<DelayCase> {};

// The delay is counted in scaled time: each frame adds deltaTime times timeScale, and the target
// goes in the frame that reaches the delay. At half speed a frame of 0.1 s adds 0.05 s, so 0.5 s
// takes ten frames, and the target is still there after nine.
TEST_P(DelayedDestroyTest, DestroyWithADelayWaitsThatMuchGameTime) {
    const DelayCase& c = GetParam();
    Time::SetTimeScale(c.timeScale);
    Recorder* r = MakeRecorder("r");
    Ref<Recorder> component = r;
    Ref<SceneObject> object = &r->GetSceneObject();
    if (c.componentOnly)
        Destroy(r, c.delay);
    else
        Destroy(object.Get(), c.delay);
    RunFrames(c.framesAlive, c.deltaTime);
    EXPECT_TRUE(component);
    EXPECT_EQ(Count(journal, "r.OnDestroy"), 0);
    RunFrames(1, c.deltaTime);
    EXPECT_FALSE(component);
    // With componentOnly the object must outlive its component; otherwise both go together.
    EXPECT_EQ(static_cast<bool>(object), c.componentOnly);
    EXPECT_EQ(Count(journal, "r.OnDestroy"), 1);
}

// framesAlive is one less than the frames needed: 0.5 / 0.1 is 5, so 4; 0.5 / (1/60) is 30, so 29.
INSTANTIATE_TEST_SUITE_P(Delays, DelayedDestroyTest,
                         ::testing::Values(DelayCase{"HalfSecondInTenths", 0.5f, 0.1f, 1, 4, false},
                                           DelayCase{"HalfSecondInSixtieths", 0.5f, 1.0f / 60.0f, 1, 29,
                                                     false},
                                           DelayCase{"HalfSecondAtHalfSpeed", 0.5f, 0.1f, 0.5f, 9, false},
                                           DelayCase{"ComponentOnly", 0.5f, 0.1f, 1, 4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The persistent singleton: a second copy removes itself while it is being created.
class Solo : public Recorder {
public:
    static inline Ref<Solo> instance;

protected:
    void OnCreate() override {
        Recorder::OnCreate();
        // A Ref whose holder is gone reads as none, so a new component can take over from a
        // destroyed one without a reset.
        if (instance && instance.Get() != this) {
            DestroyImmediate(this);
            // Returning here keeps the removed copy from storing itself as the instance.
            return;
        }
        instance = this;
    }
};

TEST_F(LifecycleTest, DestroyImmediateOfItselfInOnCreateLeavesTheObjectAndRemovesTheComponent) {
    // The Ref is static and could still be set by an earlier run of this test; it is reset again
    // at the end.
    Solo::instance.Reset();
    Solo* first = MakeRecorder<Solo>("first");
    ASSERT_NE(first, nullptr);

    // Outside a batch AddComponent reports that the component is gone.
    SceneObject* second = SceneObject::Create("second");
    EXPECT_EQ(second->AddComponent<Solo>(), nullptr);
    EXPECT_EQ(second->GetComponent<Solo>(), nullptr);

    // Inside a batch (a scene builder) creation runs when the batch closes.
    SceneObject* third = SceneObject::Create("third");
    Ref<Solo> thirdSolo = AddConfigured<Solo>(*third, [&](Solo& s) {
        s.label = "third";
        s.journal = &journal;
    });
    // The batch has closed by the time AddConfigured returns, so the copy has already removed
    // itself. The result is held in a Ref, which reads as none, rather than in a raw pointer.
    EXPECT_FALSE(thirdSolo);
    RunFrames(3);

    for (SceneObject* survivor : {second, third}) {
        EXPECT_FALSE(survivor->IsDestroyed());
        EXPECT_TRUE(survivor->ActiveInHierarchy());
        EXPECT_EQ(survivor->GetComponent<Solo>(), nullptr);
        EXPECT_EQ(survivor->ComponentCount(), 1u); // the Transform
    }
    EXPECT_EQ(Solo::instance.Get(), first);
    // The copy went before it was enabled, so it has no OnEnable and no matching OnDisable, but
    // OnDestroy still follows its OnCreate. The second copy had no journal and leaves no entries.
    EXPECT_EQ(Only(journal, "third."), (Journal{"third.OnCreate", "third.OnDestroy"}));
    EXPECT_EQ(Count(journal, "first.OnFrame"), 3);
    Solo::instance.Reset();
}

TEST_F(LifecycleTest, DestroyingAParentDestroysItsChildrenWithEachHookOnce) {
    Recorder* parent = MakeRecorder("parent");
    Recorder* child = MakeRecorder("child", &parent->GetTransform());
    Recorder* grandchild = MakeRecorder("grandchild", &child->GetTransform());
    Ref<SceneObject> refs[] = {&parent->GetSceneObject(), &child->GetSceneObject(),
                               &grandchild->GetSceneObject()};
    RunFrames(1);
    journal.clear();

    // Requested several ways in one frame: still one teardown each.
    Destroy(&parent->GetSceneObject());
    Destroy(&parent->GetSceneObject());
    Destroy(&child->GetSceneObject());
    Destroy(grandchild);
    RunFrames(1);
    Journal teardown;
    for (const auto& e : journal)
        if (e.ends_with("OnDisable") || e.ends_with("OnDestroy")) teardown.push_back(e);
    // Teardown goes over the hierarchy twice, parents first: every OnDisable comes before the
    // first OnDestroy. An OnDestroy hook therefore runs when the whole subtree is already
    // disabled.
    EXPECT_EQ(teardown, (Journal{"parent.OnDisable", "child.OnDisable", "grandchild.OnDisable",
                                 "parent.OnDestroy", "child.OnDestroy", "grandchild.OnDestroy"}));
    for (auto& ref : refs)
        EXPECT_FALSE(ref);
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0u);
}

// The middle child is the one removed, so the test also shows that the remaining two close up and
// keep their order.
TEST_F(LifecycleTest, DestroyingAChildDetachesItFromItsParent) {
    Recorder* parent = MakeRecorder("parent");
    MakeRecorder("a", &parent->GetTransform());
    Recorder* b = MakeRecorder("b", &parent->GetTransform());
    MakeRecorder("c", &parent->GetTransform());
    Destroy(&b->GetSceneObject());
    RunFrames(1);
    Transform& t = parent->GetTransform();
    ASSERT_EQ(t.ChildCount(), 2u);
    EXPECT_EQ(t.GetChild(0)->GetSceneObject().name, "a");
    EXPECT_EQ(t.GetChild(1)->GetSceneObject().name, "c");
    EXPECT_EQ(t.Find("b"), nullptr);
}

// Destroys another object at once from inside its own teardown, as cleanup code does.
class CleanupOnDestroy : public Recorder {
public:
    Ref<SceneObject> alsoRemove;

protected:
    void OnDestroy() override {
        Recorder::OnDestroy();
        // This starts a second teardown while the outer one is still in progress.
        if (alsoRemove) DestroyImmediate(alsoRemove.Get());
    }
};

TEST_F(LifecycleTest, ImmediateDestructionInsideATeardownLeavesTheRestOfItIntact) {
    auto* parent = MakeRecorder<CleanupOnDestroy>("parent");
    Recorder* child = MakeRecorder("child", &parent->GetTransform());
    MakeRecorder("grandchild", &child->GetTransform());
    Recorder* other = MakeRecorder("other");
    parent->alsoRemove = &other->GetSceneObject();
    RunFrames(1);
    journal.clear();
    Destroy(&parent->GetSceneObject());
    RunFrames(2);
    Journal teardown;
    for (const auto& e : journal)
        if (e.ends_with("OnDisable") || e.ends_with("OnDestroy")) teardown.push_back(e);
    // The inner teardown runs to its end, both hooks of "other", between parent.OnDestroy and
    // child.OnDestroy. The outer one then goes on with the child and the grandchild, neither
    // skipping nor repeating any.
    EXPECT_EQ(teardown,
              (Journal{"parent.OnDisable", "child.OnDisable", "grandchild.OnDisable", "parent.OnDestroy",
                       "other.OnDisable", "other.OnDestroy", "child.OnDestroy", "grandchild.OnDestroy"}));
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0u);
}

// Removes its own object at once while it is being enabled.
class SelfRemover : public Recorder {
protected:
    void OnEnable() override {
        Recorder::OnEnable();
        // The object goes while the activation is still walking over its components and siblings.
        // Nothing after this call may use the component.
        if (GetSceneObject().name == "remover") DestroyImmediate(&GetSceneObject());
    }
};

TEST_F(LifecycleTest, ImmediateDestructionDuringActivationStopsThatActivationOnly) {
    SceneObject* holder = SceneObject::Create("holder");
    holder->SetActive(false);
    SceneObject* remover = SceneObject::Create("remover", &holder->GetTransform());
    for (const char* label : {"first", "second"})
        AddConfigured<SelfRemover>(*remover, [&](SelfRemover& r) {
            r.label = label;
            r.journal = &journal;
        });
    MakeRecorder("sibling", &holder->GetTransform());
    holder->SetActive(true);
    RunFrames(1);
    // The first one takes the whole object down; the second never comes alive; the sibling is unaffected.
    EXPECT_EQ(Count(journal, "first.OnEnable"), 1);
    EXPECT_EQ(Count(journal, "second.OnEnable"), 0);
    EXPECT_EQ(Count(journal, "sibling.OnStart"), 1);
    // Only the sibling is left: the removed object was also detached from the holder.
    EXPECT_EQ(holder->GetTransform().ChildCount(), 1u);
}

TEST_F(LifecycleTest, ReparentingUnderAnInactiveParentDeactivates) {
    SceneObject* inactive = SceneObject::Create("inactive");
    inactive->SetActive(false);
    Recorder* r = MakeRecorder("r");
    RunFrames(1);
    journal.clear();
    // The object's own flag stays set, and only its state in the hierarchy changes. That is enough
    // to call OnDisable and to stop the frame hooks.
    r->GetTransform().SetParent(&inactive->GetTransform());
    EXPECT_FALSE(r->GetSceneObject().ActiveInHierarchy());
    EXPECT_TRUE(r->GetSceneObject().ActiveSelf());
    RunFrames(1);
    r->GetTransform().SetParent(nullptr);
    RunFrames(1);
    // The frame run under the inactive parent leaves no entries. Moving back to the root enables
    // the behaviour again without a second OnStart.
    EXPECT_EQ(WithoutSteps(journal), (Journal{"r.OnDisable", "r.OnEnable", "r.OnFrame", "r.OnLateFrame"}));
}

// Tries to add a component to its own object while that object is being torn down.
class LateAdder : public Behaviour {
public:
    bool* result = nullptr;

protected:
    // result has to be set before the object is destroyed, since it is written through without a
    // check.
    void OnDestroy() override { *result = GetSceneObject().AddComponent<Recorder>() == nullptr; }
};

TEST_F(LifecycleTest, MisuseIsReportedAndChangesNothing) {
    LogCapture capture;
    SceneObject* object = SceneObject::Create("object");
    // 32 is the first value past the valid range 0..31; the call is refused and the layer keeps
    // its default of 0.
    object->SetLayer(32);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "outside 0..31"));
    EXPECT_EQ(object->Layer(), 0);

    // Each object keeps its Transform for life, so the request is logged and the component count
    // stays at one.
    DestroyImmediate(&object->GetTransform());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "Transform cannot be destroyed"));
    EXPECT_EQ(object->ComponentCount(), 1u);

    bool addReturnedNull = false;
    object->AddComponent<LateAdder>()->result = &addReturnedNull;
    Destroy(object);
    // Null is accepted by both forms of destruction and does nothing.
    Destroy(nullptr);
    DestroyImmediate(nullptr);
    // The deferred teardown runs in this frame, and with it LateAdder's attempt to add a
    // component, which must yield null and an error while the object still goes.
    RunFrames(1);
    EXPECT_TRUE(addReturnedNull);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "AddComponent on a destroyed object"));
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0u);
}

} // namespace
