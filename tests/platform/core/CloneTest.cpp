// Instantiate: whole trees are cloned, references inside them point into the clone, templates stay
// quiet.
#include "CoreTestSupport.h"

#include "platform/core/Event.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneLoader.h"

#include "tests/support/MathExpect.h"

using namespace platform;
using namespace coretest;
using testing_support::Near;

namespace {

// Counts its calls, which shows whether a callback reached the clone's part, the original's or the
// outside one.
class Part : public Behaviour {
public:
    int hits = 0;
    void Hit() { ++hits; }
};

// Holds every kind of reference a game component keeps.
class Wiring : public Behaviour {
public:
    int value = 7;
    std::string text = "wired";
    Ref<Part> innerPart;
    Ref<SceneObject> innerObject;
    Ref<Transform> innerTransform;
    // Points at the component that holds it, so a clone must end up pointing at itself and not at
    // its source.
    Ref<Wiring> self;
    Ref<Part> outerPart;
    Ref<SceneObject> outerObject;
    // Mixes a part inside the tree with one outside, so the elements of one list have to be
    // treated separately.
    std::vector<Ref<Part>> parts;
    Event<> onHit;
    Callback callback;
    Callback lambdaOnInner;
    int lambdaCalls = 0;
};

// Builds one tree with references both into it and out of it. The fixture's pointers stay on the
// source objects, so a test has to look up the clone's counterparts itself.
class CloneTest : public CoreTest {
protected:
    // root (Wiring) / child (Part), plus an outside object with a Part.
    void Build(SceneObject* root) {
        SceneObject* child = SceneObject::Create("child", &root->GetTransform());
        child->GetTransform().SetLocalPosition({0, 1, 0});
        innerPart = child->AddComponent<Part>();
        outside = SceneObject::Create("outside")->AddComponent<Part>();
        // Added once the child and the outside part exist, because the fields below point at them.
        // The source's references are all set before any clone is made.
        wiring = root->AddComponent<Wiring>();
        wiring->innerPart = innerPart;
        wiring->innerObject = child;
        wiring->innerTransform = &child->GetTransform();
        wiring->self = wiring;
        wiring->outerPart = outside;
        wiring->outerObject = &outside->GetSceneObject();
        wiring->parts = {innerPart, outside};
        wiring->onHit.Add(Callback::Of<&Part::Hit>(innerPart));
        wiring->onHit.Add(Callback::Of<&Part::Hit>(outside));
        wiring->callback = Callback::Of<&Part::Hit>(innerPart);
        // The lambda holds a plain pointer to this component's counter. Cloning cannot see inside
        // a capture, so a copied callback still counts on the source.
        int* calls = &wiring->lambdaCalls;
        wiring->lambdaOnInner = Callback(innerPart, [calls] { ++*calls; });
    }

    Part* innerPart = nullptr;
    Part* outside = nullptr;
    Wiring* wiring = nullptr;
};

TEST_F(CloneTest, ReferencesInsideTheTreeMoveToTheCloneAndOthersStay) {
    SceneObject* root = SceneObject::Create("root");
    root->tag = "Building";
    root->SetLayer(5);
    Build(root);

    // The position given here is the clone root's. The child keeps its local offset of (0, 1, 0)
    // and so ends up at (10, 1, 0).
    SceneObject* clone = Instantiate(*root, Vector3{10, 0, 0}, Quaternion::Identity());
    ASSERT_NE(clone, nullptr);
    auto* w = clone->GetComponent<Wiring>();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(clone->GetTransform().ChildCount(), 1u);
    SceneObject& clonedChild = clone->GetTransform().GetChild(0)->GetSceneObject();
    Part* clonedPart = clonedChild.GetComponent<Part>();
    ASSERT_NE(clonedPart, nullptr);
    // Comparing with the source's part makes sure that the checks below are about a real copy.
    ASSERT_NE(clonedPart, innerPart);

    EXPECT_EQ(clone->name, "root");
    EXPECT_EQ(clone->tag, "Building");
    EXPECT_EQ(clone->Layer(), 5);
    EXPECT_EQ(clonedChild.name, "child");
    EXPECT_TRUE(Near(clonedChild.GetTransform().Position(), {10, 1, 0}));
    EXPECT_EQ(w->value, 7);
    EXPECT_EQ(w->text, "wired");

    // Inside: into the clone.
    EXPECT_EQ(w->innerPart.Get(), clonedPart);
    EXPECT_EQ(w->innerObject.Get(), &clonedChild);
    EXPECT_EQ(w->innerTransform.Get(), &clonedChild.GetTransform());
    EXPECT_EQ(w->self.Get(), w);
    ASSERT_EQ(w->parts.size(), 2u);
    EXPECT_EQ(w->parts[0].Get(), clonedPart);
    // Outside: unchanged.
    EXPECT_EQ(w->outerPart.Get(), outside);
    EXPECT_EQ(w->outerObject.Get(), &outside->GetSceneObject());
    EXPECT_EQ(w->parts[1].Get(), outside);

    // Delegates follow the same rule.
    w->onHit.Invoke();
    w->callback();
    w->lambdaOnInner();
    // One hit comes from the event and one from the single callback. The event's other listener is
    // the outside part, which therefore has one hit, and the original inner part has none.
    EXPECT_EQ(clonedPart->hits, 2);
    EXPECT_EQ(outside->hits, 1);
    EXPECT_EQ(innerPart->hits, 0);
    EXPECT_EQ(w->lambdaCalls, 0) << "the lambda's captures are copied as they are";
    EXPECT_EQ(wiring->lambdaCalls, 1);
    // The callback's target moves to the clone's part even though the captured pointer does not.
    // The two parts of a lambda callback follow different rules.
    EXPECT_EQ(w->lambdaOnInner.Target(), clonedPart->Id());

    // The source is untouched.
    EXPECT_EQ(wiring->innerPart.Get(), innerPart);
    EXPECT_EQ(wiring->parts[0].Get(), innerPart);
    wiring->onHit.Invoke();
    EXPECT_EQ(innerPart->hits, 1);

    // A clone dies on its own; the source's references are unaffected, and vice versa.
    Destroy(clone);
    // Destroy takes effect when a frame runs, so the references are checked only after one has.
    RunFrames(1);
    EXPECT_EQ(wiring->innerPart.Get(), innerPart);
    SceneObject* second = Instantiate(*root);
    Destroy(root);
    RunFrames(1);
    // The original tree is gone by now, so a reference still pointing at the source would no
    // longer match the second clone's own child.
    EXPECT_EQ(second->GetComponent<Wiring>()->innerPart.Get(),
              second->GetTransform().GetChild(0)->GetSceneObject().GetComponent<Part>());
}

TEST_F(CloneTest, CloningASubtreeKeepsReferencesToItsAncestorsAsTheyWere) {
    SceneObject* root = SceneObject::Create("root");
    Build(root);
    // The child points up to the root, which is outside a clone of the child alone.
    auto* childWiring = innerPart->GetSceneObject().AddComponent<Wiring>();
    childWiring->outerObject = root;
    childWiring->innerPart = innerPart;
    // Cloning through a component copies the whole object it sits on and returns the matching
    // component of the copy. That is why the clone also has a Part for innerPart to point at.
    auto* clonedWiring = Instantiate(*childWiring);
    ASSERT_NE(clonedWiring, nullptr);
    EXPECT_NE(clonedWiring, childWiring);
    EXPECT_EQ(clonedWiring->outerObject.Get(), root);
    EXPECT_EQ(clonedWiring->innerPart.Get(), clonedWiring->GetSceneObject().GetComponent<Part>());
    // The source hangs under the root, but its clone is not placed there.
    EXPECT_EQ(clonedWiring->GetTransform().Parent(), nullptr);
}

TEST_F(CloneTest, TemplatesNeverGetHooksAndTheirClonesDo) {
    SceneObject* grunt = Resources::CreateTemplate("enemies/Grunt", "Grunt");
    // The journal pointer is an ordinary field and is copied as it is, so the template and all its
    // clones would write to the same journal. An empty journal shows that the template's hooks did
    // not run.
    AddConfigured<Recorder>(*grunt, [&](Recorder& r) {
        r.label = "grunt";
        r.journal = &journal;
    });
    SceneObject* gun = SceneObject::Create("gun", &grunt->GetTransform());
    AddConfigured<Recorder>(*gun, [&](Recorder& r) {
        r.label = "gun";
        r.journal = &journal;
    });
    EXPECT_TRUE(grunt->IsTemplate());
    EXPECT_TRUE(gun->IsTemplate());
    RunFrames(3);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0u) << "templates are not scene objects";
    EXPECT_EQ(engine.GetScene().FindObject("Grunt"), nullptr);

    ASSERT_EQ(Resources::Load("enemies/Grunt"), grunt);
    EXPECT_EQ(Resources::Load("enemies/Nobody"), nullptr);
    SceneObject* a = Instantiate(*Resources::Load("enemies/Grunt"));
    // A yaw of 90 degrees turns forward from +z to +x, which the check on Forward below relies on.
    SceneObject* b = Instantiate(*grunt, Vector3{0, 0, 5}, Quaternion::Euler(0, 90, 0));
    EXPECT_FALSE(a->IsTemplate());
    EXPECT_FALSE(a->GetTransform().GetChild(0)->GetSceneObject().IsTemplate());
    EXPECT_TRUE(Near(b->GetTransform().Forward(), {1, 0, 0}));
    RunFrames(1);
    // There are two clones with one Recorder of each label, so each hook is expected twice. A
    // third entry would have come from the template.
    EXPECT_EQ(Count(journal, "grunt.OnCreate"), 2);
    EXPECT_EQ(Count(journal, "gun.OnStart"), 2);
    EXPECT_EQ(Count(journal, "grunt.OnFrame"), 2);
    // Two clones of two objects each; the template's own two are not counted.
    EXPECT_EQ(engine.GetScene().ObjectCount(), 4u);

    // Templates outlive scene loads; what was cloned from them does not.
    engine.GetSceneLoader().Register(0, "Empty", [] {});
    // The load takes effect during the next frame, and the scene it loads adds no objects.
    // Whatever was in the old scene must be gone after that.
    SceneManager::LoadScene(0);
    RunFrames(1);
    EXPECT_EQ(Resources::Load("enemies/Grunt"), grunt);
    EXPECT_EQ(engine.GetScene().ObjectCount(), 0u);
    EXPECT_EQ(Count(journal, "gun.OnDestroy"), 2) << "only the clones were torn down";
    // The template can still be cloned after its earlier clones were torn down with their scene.
    EXPECT_NE(Instantiate(*grunt), nullptr);
}

TEST_F(CloneTest, RegisteringATemplateTwiceReplacesItWithAWarning) {
    LogCapture capture;
    SceneObject* first = Resources::CreateTemplate("fx/Spark", "Spark");
    // A Ref turns false when its object is destroyed, which is how the end of the replaced
    // template is seen. The raw pointer must not be used after the second CreateTemplate.
    Ref<SceneObject> firstRef = first;
    SceneObject* second = Resources::CreateTemplate("fx/Spark", "Spark2");
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "fx/Spark"));
    EXPECT_EQ(Resources::Load("fx/Spark"), second);
    EXPECT_FALSE(firstRef);
}

// Picks which object of the tree is switched off. Either way the child, which carries the
// Recorder, is inactive in the hierarchy.
struct InactiveCloneCase {
    const char* name;
    bool rootInactive; // otherwise only the child is inactive
};

class InactiveCloneTest : public CloneTest, public ::testing::WithParamInterface<InactiveCloneCase> {};

TEST_P(InactiveCloneTest, AnInactiveCloneStaysInactiveAndIsCreatedWhenActivated) {
    SceneObject* root = SceneObject::Create("root");
    SceneObject* child = SceneObject::Create("child", &root->GetTransform());
    SceneObject* dormant = GetParam().rootInactive ? root : child;
    dormant->SetActive(false);
    // Added after the object was switched off, so the source's Recorder gets no hooks and the
    // journal stays empty until the clone is activated.
    AddConfigured<Recorder>(*child, [&](Recorder& r) {
        r.label = "source";
        r.journal = &journal;
    });
    SceneObject* clone = Instantiate(*root);
    SceneObject& clonedChild = clone->GetTransform().GetChild(0)->GetSceneObject();
    auto* cloned = clonedChild.GetComponent<Recorder>();
    // Cloning copied the label "source". Renaming the copy shows in the journal which of the two a
    // hook ran on.
    cloned->label = "clone";
    SceneObject* clonedDormant = GetParam().rootInactive ? clone : &clonedChild;
    EXPECT_FALSE(clonedDormant->ActiveSelf());
    EXPECT_FALSE(clonedChild.ActiveInHierarchy());
    RunFrames(2);
    // Neither the source nor the clone has been created at this point: an inactive object does not
    // even get OnCreate.
    EXPECT_TRUE(journal.empty());

    clonedDormant->SetActive(true);
    RunFrames(1);
    // Activation brings the whole start-up in this order, followed by the first frame's hooks. No
    // entry carries the source's label, so activating the clone did not wake the source.
    EXPECT_EQ(WithoutSteps(journal), (Journal{"clone.OnCreate", "clone.OnEnable", "clone.OnStart",
                                              "clone.OnFrame", "clone.OnLateFrame"}));
    EXPECT_FALSE(dormant->ActiveSelf()) << "the source stays as it was";
}

INSTANTIATE_TEST_SUITE_P(Trees, InactiveCloneTest,
                         ::testing::Values(InactiveCloneCase{"InactiveRoot", true},
                                           InactiveCloneCase{"InactiveChild", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloneTest, CloneOfARunningBehaviourStartsFreshWithTheSameFields) {
    Recorder* source = MakeRecorder("r");
    source->SetEnabled(false);
    RunFrames(1);
    // Drops the source's own hooks, so the journal then holds only what cloning causes.
    journal.clear();
    auto* clone = Instantiate(*source);
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->Enabled()) << "the enabled flag is copied";
    // The object is active and only the behaviour is disabled, so OnCreate runs at once while
    // OnEnable and OnStart do not. An inactive object, by contrast, waits for activation before
    // OnCreate.
    EXPECT_EQ(journal, (Journal{"r.OnCreate"}));
    EXPECT_FALSE(clone->IsStarted());
    // The clone gets a creation index of its own, later than the source's, and does not copy it
    // along with the fields.
    EXPECT_GT(clone->CreationIndex(), source->CreationIndex());
}

} // namespace
