// Hooks go only to the classes that use them, and lookups by type return what they hold.
#include "CoreTestSupport.h"

#include "platform/core/Resources.h"

using namespace platform;
using namespace coretest;

namespace {

// Tests how the engine finds components by what they do and by what they are. Each component type
// carries a mask of the hooks its class overrides, and a scene keeps one list per hook, so a
// behaviour without a hook is not in that list. Lookups by type return classes, derived classes
// and interfaces in creation order, and follow later additions and destructions. The last part
// covers watchers, which hear of a transform's first move after it was last read. The small
// classes here differ in which hooks they override and where, and the fixtures supply a running
// engine.
class FrameOnly : public Behaviour {
public:
    int frames = 0;

protected:
    void OnFrame() override { ++frames; }
};

class Inert : public Behaviour {}; // uses no hook at all

// The override lives in a base; a final class below it, with private overrides of its own.
class LateBase : public Behaviour {
public:
    int late = 0;

protected:
    void OnLateFrame() override { ++late; }
};
class LateAndIK final : public LateBase {
public:
    int ik = 0;

private:
    // A private override in a final class can be neither named from outside nor reached by
    // deriving from it, yet the mask still has to contain it.
    void OnIK() override { ++ik; }
};

// The expected mask is written by hand; the actual one comes from the component type.
struct HookCase {
    const char* name;
    uint32_t expected;
    uint32_t actual;
};

// Recorder also overrides OnCreate, OnEnable, OnDisable and OnDestroy, but its mask lists only
// start, physics step, frame and late frame: those four overrides set no further bit.
TEST(HookMask, AClassUsesExactlyTheHooksItOrItsBasesOverride) {
    const HookCase cases[] = {
        {"Inert", 0, ComponentTypeOf<Inert>().hooks},
        {"FrameOnly", Behaviour::HOOK_FRAME, ComponentTypeOf<FrameOnly>().hooks},
        {"LateBase", Behaviour::HOOK_LATE_FRAME, ComponentTypeOf<LateBase>().hooks},
        {"LateAndIK", Behaviour::HOOK_LATE_FRAME | Behaviour::HOOK_IK, ComponentTypeOf<LateAndIK>().hooks},
        {"Recorder",
         Behaviour::HOOK_START | Behaviour::HOOK_PHYSICS_STEP | Behaviour::HOOK_FRAME |
             Behaviour::HOOK_LATE_FRAME,
         ComponentTypeOf<Recorder>().hooks},
        {"Transform", 0, ComponentTypeOf<Transform>().hooks},
    };
    for (const HookCase& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.name;
    // A mask of zero does not tell a plain component from a behaviour without hooks, so the type
    // has a separate flag for that.
    EXPECT_FALSE(ComponentTypeOf<Transform>().behaviour);
    EXPECT_TRUE(ComponentTypeOf<Inert>().behaviour);
}

class HookListTest : public CoreTest {};

TEST_F(HookListTest, OnlyBehavioursThatUseAHookAreInItsList) {
    for (int i = 0; i < 500; ++i)
        SceneObject::Create("rock")->AddComponent<Inert>();
    FrameOnly* runner = SceneObject::Create("runner")->AddComponent<FrameOnly>();
    LateAndIK* hand = SceneObject::Create("hand")->AddComponent<LateAndIK>();
    RunFrames(3);
    Scene& scene = engine.GetScene();
    EXPECT_EQ(scene.HookListSize(Behaviour::HOOK_FRAME), 1u);
    EXPECT_EQ(scene.HookListSize(Behaviour::HOOK_LATE_FRAME), 1u);
    EXPECT_EQ(scene.HookListSize(Behaviour::HOOK_IK), 1u);
    EXPECT_EQ(scene.HookListSize(Behaviour::HOOK_PHYSICS_STEP), 0u);
    // 500 inert ones plus the runner and the hand. All are counted as behaviours even though the
    // inert ones are in none of the lists checked above.
    EXPECT_EQ(scene.BehaviourCount(), 502u);
    EXPECT_EQ(runner->frames, 3);
    EXPECT_EQ(hand->late, 3);
    EXPECT_EQ(hand->ik, 3);
    Destroy(&runner->GetSceneObject());
    // The runner leaves the list when the frame carries out the destruction.
    RunFrames(1);
    EXPECT_EQ(scene.HookListSize(Behaviour::HOOK_FRAME), 0u);
}

TEST_F(HookListTest, ExecutionOrderStillRulesEachHookList) {
    // Created late, ordered first: in every list it uses it runs before the ones made earlier.
    MakeRecorder("plain");
    // Made second with order -10, so creation order alone would put it after "plain".
    MakeRecorder<OrderedRecorder<-10>>("early");
    RunFrames(1);
    // Makes sure that "plain" did get its frame hook, as IndexOf gives -1 for an entry that is not
    // there.
    EXPECT_EQ(Only(WithoutSteps(journal), "plain.OnFrame").size(), 1u);
    EXPECT_LT(IndexOf(journal, "early.OnFrame"), IndexOf(journal, "plain.OnFrame"));
    EXPECT_LT(IndexOf(journal, "early.OnLateFrame"), IndexOf(journal, "plain.OnLateFrame"));
    EXPECT_LT(IndexOf(journal, "early.OnStart"), IndexOf(journal, "plain.OnStart"));
}

// --- lookups by type ------------------------------------------------------------------------------

class IUsable {
public:
    virtual ~IUsable() = default;
    virtual int Use() = 0;
};

// The interface is a second base, so getting from the component to IUsable needs a pointer
// adjustment. A lookup that only reinterpreted the address would call the wrong function.
class Lever : public Behaviour, public IUsable {
public:
    int Use() override { return 1; }
};
class Door final : public Lever {
public:
    int Use() override { return 2; }
};
// Derives from Component directly, to show that lookups are not limited to behaviours.
class Crate : public Component {};

class TypeLookupTest : public CoreTest {
protected:
    // T may be an interface unrelated to Component, so the name is reached with a dynamic_cast
    // across the object, which works for any polymorphic T.
    template <class T> std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (T* c : engine.GetScene().ComponentsOf<T>())
            names.push_back(std::string(dynamic_cast<Component*>(c)->GetSceneObject().name));
        return names;
    }
};

TEST_F(TypeLookupTest, ComponentsOfATypeAreListedInCreationOrderInterfacesIncluded) {
    SceneObject::Create("lever")->AddComponent<Lever>();
    SceneObject::Create("crate")->AddComponent<Crate>();
    EXPECT_EQ(Names<IUsable>(), (std::vector<std::string>{"lever"})) << "built from what exists";
    SceneObject* door = SceneObject::Create("door");
    door->AddComponent<Door>();
    SceneObject* hidden = SceneObject::Create("hidden");
    // The object is inactive before its Lever is added; lookups list it all the same.
    hidden->SetActive(false);
    hidden->AddComponent<Lever>();
    EXPECT_EQ(Names<IUsable>(), (std::vector<std::string>{"lever", "door", "hidden"})) << "kept up to date";
    EXPECT_EQ(Names<Lever>(), (std::vector<std::string>{"lever", "door", "hidden"}));
    // A lookup for Lever includes the derived Door, but one for Door does not include plain
    // Levers.
    EXPECT_EQ(Names<Door>(), (std::vector<std::string>{"door"}));
    EXPECT_EQ(Names<Crate>(), (std::vector<std::string>{"crate"}));
    int uses = 0;
    for (IUsable* usable : engine.GetScene().ComponentsOf<IUsable>())
        uses += usable->Use();
    EXPECT_EQ(uses, 1 + 2 + 1) << "the interface pointer is the right one for every class";
}

// A component on a template stays out of the results, while the one on an instance made from that
// template is listed.
TEST_F(TypeLookupTest, DestroyedComponentsAndTemplatesAreNotListed) {
    Resources::CreateTemplate("test/Lever", "prefab")->AddComponent<Lever>();
    SceneObject* a = SceneObject::Create("a");
    a->AddComponent<Lever>();
    SceneObject* b = SceneObject::Create("b");
    Lever* bLever = b->AddComponent<Lever>();
    EXPECT_EQ(Names<Lever>(), (std::vector<std::string>{"a", "b"}));
    // Destroys the component alone and at once; object b lives on without it.
    DestroyImmediate(bLever);
    EXPECT_EQ(Names<Lever>(), (std::vector<std::string>{"a"})) << "gone at once, before compaction";
    Instantiate(*Resources::Load("test/Lever"))->name = "clone";
    Destroy(a);
    RunFrames(1);
    // Destroying object a takes its Lever along after one frame, which leaves only the clone.
    EXPECT_EQ(Names<Lever>(), (std::vector<std::string>{"clone"}));
    EXPECT_EQ(engine.GetScene().ComponentsOf<Lever>().Count(), 1u);
}

// Only the first visit adds objects, so the walk ends after 1 + 40 = 41 crates. The walk has to
// survive the list growing under it, so it cannot rest on pointers into storage that growth may
// move.
TEST_F(TypeLookupTest, ComponentsAddedWhileTheListIsWalkedAreVisited) {
    SceneObject::Create("first")->AddComponent<Crate>();
    std::vector<std::string> seen;
    for (Crate* crate : engine.GetScene().ComponentsOf<Crate>()) {
        seen.push_back(crate->GetSceneObject().name);
        if (seen.size() == 1)
            for (int i = 0; i < 40; ++i)
                SceneObject::Create("more")->AddComponent<Crate>(); // grows the list
        // A list of another type made meanwhile must not move this one.
        engine.GetScene().ComponentsOf<Door>();
    }
    EXPECT_EQ(seen.size(), 41u);
}

TEST_F(TypeLookupTest, GetComponentFindsClassesAndInterfacesAndComponentAtFollowsDestruction) {
    SceneObject* object = SceneObject::Create("thing");
    Crate* crate = object->AddComponent<Crate>();
    Door* door = object->AddComponent<Door>();
    // Asking for the interface or the base class both find the Door, the one component here that
    // fits.
    EXPECT_EQ(object->GetComponent<IUsable>(), static_cast<IUsable*>(door));
    EXPECT_EQ(object->GetComponent<Lever>(), door);
    EXPECT_EQ(object->GetComponent<Inert>(), nullptr);
    Ref<IUsable> usable = object->GetComponent<IUsable>();
    ASSERT_TRUE(usable);
    EXPECT_EQ(usable->Use(), 2);
    // Three because every object has a Transform as well; crate and door follow it at 1 and 2.
    ASSERT_EQ(object->ComponentCount(), 3u);
    EXPECT_EQ(object->ComponentAt(1), crate);
    DestroyImmediate(crate);
    EXPECT_EQ(object->ComponentCount(), 2u);
    // With the crate gone the door moves from index 2 to 1, so an index is not a lasting handle to
    // a component.
    EXPECT_EQ(object->ComponentAt(1), door) << "a destroyed component is skipped at once";
    RunFrames(1);
    EXPECT_EQ(object->ComponentAt(1), door);
    // An index past the end gives null.
    EXPECT_EQ(object->ComponentAt(2), nullptr);
}

// --- transform watchers ---------------------------------------------------------------------------

class MoveLog final : public TransformWatcher {
public:
    void TransformMoved(Transform& transform) override { moved.push_back(transform.GetSceneObject().name); }
    std::vector<std::string> moved;
};

// The watcher hears of a move once, then stays silent until the transform is read again, so many
// moves between two reads cost one report.
TEST_F(TypeLookupTest, AWatchedTransformReportsItsFirstMoveAfterEachRead) {
    MoveLog log;
    // The bit names this watcher in later Watch calls and has to be non-negative before it is
    // used.
    const int bit = engine.AddTransformWatcher(log);
    ASSERT_GE(bit, 0);
    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* child = SceneObject::Create("child", &parent->GetTransform());
    SceneObject* other = SceneObject::Create("other");
    child->GetTransform().Watch(bit);
    child->GetTransform().Position(); // read: armed

    other->GetTransform().SetPosition({1, 0, 0});
    EXPECT_TRUE(log.moved.empty()) << "unwatched transforms say nothing";
    // Only the child is watched, yet moving its parent changes its world position and so counts as
    // a move. The second move adds nothing, as nobody has read the child in between.
    parent->GetTransform().SetPosition({0, 2, 0});
    parent->GetTransform().SetPosition({0, 3, 0});
    EXPECT_EQ(log.moved, (std::vector<std::string>{"child"})) << "once until it is read again";
    // Returns the latest height, 3, and at the same time arms the next report, which the scale
    // change then uses.
    EXPECT_FLOAT_EQ(child->GetTransform().Position().y, 3);
    child->GetTransform().SetLocalScale({2, 2, 2});
    EXPECT_EQ(log.moved.size(), 2u);
    child->GetTransform().Watch(bit, false);
    // This read would arm a report if the child were still watched, so the unchanged count shows
    // that the watch was turned off.
    child->GetTransform().Position();
    child->GetTransform().SetLocalPosition({5, 0, 0});
    EXPECT_EQ(log.moved.size(), 2u);
    // The log is a local that the engine would outlive, so it has to be removed before the test
    // ends.
    engine.RemoveTransformWatcher(log);
}

} // namespace
