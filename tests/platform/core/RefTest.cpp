// Weak references: they read as none once their target is gone, even when its slot is reused.
#include "CoreTestSupport.h"

using namespace platform;
using namespace coretest;

namespace {

// Checks that a Ref to an object, a component or an interface reads as none once its target is
// destroyed, and that lookups by interface find the right component. Wall derives from both
// Behaviour and IDamageable, so the same component is reached through pointers of different types
// that have to agree on one identity. The parameterised test goes through the ways of destroying a
// target; the others cover slot reuse, access through an interface and searches through the
// hierarchy.
class IDamageable {
public:
    virtual ~IDamageable() = default;
    virtual void TakeDamage(int amount) = 0;
    virtual int Health() const = 0;
};

class Wall : public Behaviour, public IDamageable {
public:
    int health = 10;
    void TakeDamage(int amount) override { health -= amount; }
    int Health() const override { return health; }
};

class Marker : public Behaviour {};

enum class Kill { DestroyObject, DestroyComponent, DestroyParent, ImmediateObject, ImmediateComponent };

struct KillCase {
    const char* name;
    Kill how;
    bool objectSurvives;
};

class RefLifetimeTest : public CoreTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(RefLifetimeTest, RefsReadNoneOnceTheirTargetIsDestroyed) {
    const KillCase& c = GetParam();
    SceneObject* parent = SceneObject::Create("parent");
    SceneObject* object = SceneObject::Create("object", &parent->GetTransform());
    Wall* wall = object->AddComponent<Wall>();
    Ref<Wall> wallRef = wall;
    // The Refs are made from different static types, and one is converted from another Ref, but
    // all three follow the same component and must lapse together.
    Ref<IDamageable> damageable = wall;
    Ref<Behaviour> asBehaviour = wallRef;
    Ref<SceneObject> objectRef = object;
    Ref<Transform> transformRef = &object->GetTransform();
    // Destroy keeps its target until the end of the frame, while DestroyImmediate removes it
    // within the call. The flag tells the check before the frame which of the two to expect.
    bool deferred = true;
    switch (c.how) {
    case Kill::DestroyObject:
        Destroy(object);
        break;
    case Kill::DestroyComponent:
        Destroy(wall);
        break;
    case Kill::DestroyParent:
        Destroy(parent);
        break;
    case Kill::ImmediateObject:
        DestroyImmediate(object), deferred = false;
        break;
    case Kill::ImmediateComponent:
        DestroyImmediate(wall), deferred = false;
        break;
    }
    EXPECT_EQ(static_cast<bool>(wallRef), deferred)
        << "a deferred destruction keeps the target for the frame";
    RunFrames(1);
    EXPECT_FALSE(wallRef);
    EXPECT_FALSE(damageable);
    EXPECT_FALSE(asBehaviour);
    EXPECT_EQ(wallRef.Get(), nullptr);
    // WasSet stays true after the target is gone, which tells a lapsed Ref from one that was never
    // assigned.
    EXPECT_TRUE(wallRef.WasSet());
    // The Transform shares the fate of its object: both stay when only the Wall is destroyed.
    EXPECT_EQ(static_cast<bool>(objectRef), c.objectSurvives);
    EXPECT_EQ(static_cast<bool>(transformRef), c.objectSurvives);
    if (c.objectSurvives) {
        EXPECT_EQ(objectRef->GetComponent<IDamageable>(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Destruction, RefLifetimeTest,
                         ::testing::Values(KillCase{"DestroyObject", Kill::DestroyObject, false},
                                           KillCase{"DestroyComponent", Kill::DestroyComponent, true},
                                           KillCase{"DestroyParent", Kill::DestroyParent, false},
                                           KillCase{"DestroyImmediateObject", Kill::ImmediateObject, false},
                                           KillCase{"DestroyImmediateComponent", Kill::ImmediateComponent,
                                                    true}),
                         [](const auto& info) { return std::string(info.param.name); });

class RefTest : public CoreTest {};

TEST_F(RefTest, StaleRefStaysNoneWhenItsSlotIsReused) {
    SceneObject* first = SceneObject::Create("first");
    Ref<SceneObject> staleObject = first;
    Ref<Marker> staleMarker = first->AddComponent<Marker>();
    Destroy(first);
    RunFrames(1);

    // Freed slots are handed out again; the new objects take the old ones' places.
    SceneObject* second = SceneObject::Create("second");
    Wall* wall = second->AddComponent<Wall>();
    Ref<SceneObject> fresh = second;
    Ref<Wall> freshWall = wall;
    // The new object, its Transform and its Wall take three slots. Which of them lands in a freed
    // slot is not assumed, so each stale index is looked for among all three.
    std::vector<uint32_t> freshSlots{fresh.Id().index, second->GetTransform().Id().index,
                                     freshWall.Id().index};
    // Without a reused slot the checks below would pass while proving nothing, so the test stops
    // here instead.
    ASSERT_NE(std::find(freshSlots.begin(), freshSlots.end(), staleObject.Id().index), freshSlots.end())
        << "the test needs a reused slot";
    ASSERT_NE(std::find(freshSlots.begin(), freshSlots.end(), staleMarker.Id().index), freshSlots.end())
        << "the test needs a reused slot";

    EXPECT_FALSE(staleObject);
    EXPECT_FALSE(staleMarker);
    EXPECT_EQ(staleMarker.Get(), nullptr);
    EXPECT_EQ(fresh.Get(), second);
    EXPECT_EQ(freshWall.Get(), wall);
    // The slot index alone does not make two Refs equal: the stale one must differ from the new
    // object even if both name the same slot.
    EXPECT_FALSE(staleObject == fresh);
}

TEST_F(RefTest, RefToAnInterfaceReachesTheImplementingComponent) {
    SceneObject* object = SceneObject::Create("wall");
    // A component that does not implement the interface comes first, so the lookup has to pass
    // over it.
    object->AddComponent<Marker>();
    Wall* wall = object->AddComponent<Wall>();
    IDamageable* found = object->GetComponent<IDamageable>();
    ASSERT_EQ(found, static_cast<IDamageable*>(wall));

    Ref<IDamageable> target = found;
    target->TakeDamage(3);
    EXPECT_EQ(wall->health, 7);
    // The Id belongs to the component, whichever type it is reached through.
    EXPECT_EQ(target.Id(), wall->Id());
    EXPECT_TRUE(target == found);

    // Copies of a Ref share the target.
    Ref<IDamageable> copy = target;
    copy->TakeDamage(2);
    // Damage through either Ref reaches the one Wall: 10 - 3 - 2 = 5.
    EXPECT_EQ(target->Health(), 5);

    Destroy(wall);
    RunFrames(1);
    EXPECT_FALSE(target);
    EXPECT_FALSE(copy);
    EXPECT_EQ(object->GetComponent<IDamageable>(), nullptr);
}

TEST_F(RefTest, LookupsFindTheNearestImplementer) {
    SceneObject* root = SceneObject::Create("root");
    Wall* rootWall = root->AddComponent<Wall>();
    SceneObject* middle = SceneObject::Create("middle", &root->GetTransform());
    SceneObject* leafA = SceneObject::Create("leafA", &middle->GetTransform());
    SceneObject* leafB = SceneObject::Create("leafB", &middle->GetTransform());
    Wall* wallA = leafA->AddComponent<Wall>();
    Wall* wallB = leafB->AddComponent<Wall>();

    // The search upwards begins with the object itself, so leafA finds its own Wall; middle has
    // none and goes on to root.
    EXPECT_EQ(leafA->GetComponentInParent<IDamageable>(), wallA);
    EXPECT_EQ(middle->GetComponentInParent<IDamageable>(), rootWall);
    EXPECT_EQ(middle->GetComponentInChildren<IDamageable>(), wallA);
    std::vector<IDamageable*> all;
    root->GetComponentsInChildren<IDamageable>(all);
    // Root's own component comes first, then those below it in child order.
    EXPECT_EQ(all, (std::vector<IDamageable*>{rootWall, wallA, wallB}));

    // Inactive objects are left out unless asked for.
    leafA->SetActive(false);
    EXPECT_EQ(middle->GetComponentInChildren<IDamageable>(), wallB);
    EXPECT_EQ(middle->GetComponentInChildren<IDamageable>(true), wallA);
    all.clear();
    root->GetComponentsInChildren<IDamageable>(all);
    EXPECT_EQ(all, (std::vector<IDamageable*>{rootWall, wallB}));
    // The upward search also passes over the Wall on the inactive leafA, where it begins, and ends
    // at the one on root.
    EXPECT_EQ(leafA->GetComponentInParent<IDamageable>(), rootWall);
}

} // namespace
