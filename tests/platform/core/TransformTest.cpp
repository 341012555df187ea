// Transforms: parenting, sibling order, world and local placement, paths.
#include "CoreTestSupport.h"

#include "platform/core/Log.h"

#include "tests/support/MathExpect.h"

using namespace platform;
using namespace coretest;
using testing_support::Near;
using testing_support::SameRotation;

namespace {

// A link's placement relative to the link before it. With one scale factor for all three axes,
// scaling commutes with rotation, so the tests can expect an exact LossyScale even in rotated
// chains.
struct Placement {
    Vector3 position;
    Vector3 euler;
    float scale;
};

struct ParentCase {
    // Becomes the suffix of the generated test name, so it must be unique and contain no spaces.
    const char* name;
    std::vector<Placement> chain; // the new parent's ancestry, outermost first
};

// Runs each test below once per ParentCase, so a failure names the kind of parent that caused it.
class SetParentTest : public CoreTest, public ::testing::WithParamInterface<ParentCase> {
protected:
    // Creates the links from the outside in, each under the previous one, and returns the
    // innermost. Scales multiply along the way: ThreeLevels ends at 2 * 0.5 * 3 = 3. An empty
    // chain would give null, which the tests dereference, so a case needs at least one link.
    Transform* BuildChain() {
        Transform* parent = nullptr;
        for (const Placement& p : GetParam().chain) {
            Transform& t = SceneObject::Create("link", parent)->GetTransform();
            t.SetLocalPosition(p.position);
            t.SetLocalEulerAngles(p.euler);
            t.SetLocalScale(Vector3::One() * p.scale);
            parent = &t;
        }
        return parent;
    }
};

TEST_P(SetParentTest, KeepWorldKeepsTheWorldPlacement) {
    Transform* parent = BuildChain();
    Transform& child = SceneObject::Create("child")->GetTransform();
    const Vector3 position{1, 2, 3};
    const Quaternion rotation = Quaternion::Euler(10, 20, 30);
    // The child has no parent yet, so its world and local placement are the same at this point.
    child.SetPosition(position);
    child.SetRotation(rotation);
    child.SetParent(parent, true);
    EXPECT_EQ(child.Parent(), parent);
    EXPECT_TRUE(Near(child.Position(), position));
    EXPECT_TRUE(SameRotation(child.Rotation(), rotation));
    // The local scale has to absorb the parent's: under the Scaled parent it becomes 0.5 so that
    // the world scale stays 1.
    EXPECT_TRUE(Near(child.LossyScale(), Vector3::One()));
    // Under the Scaled parent, world (1, 2, 3) becomes local (0.5, 1, 1.5).
    EXPECT_TRUE(Near(child.LocalPosition(), parent->InverseTransformPoint(position)));

    // And back to the root.
    child.SetParent(nullptr, true);
    EXPECT_TRUE(Near(child.Position(), position));
    EXPECT_TRUE(SameRotation(child.Rotation(), rotation));
    // At the root nothing is left to compensate for, so the local scale must be back at one; a
    // factor left over from the first move would show here.
    EXPECT_TRUE(Near(child.LocalScale(), Vector3::One()));
}

TEST_P(SetParentTest, WithoutKeepWorldTheLocalPlacementStays) {
    Transform* parent = BuildChain();
    Transform& child = SceneObject::Create("child")->GetTransform();
    child.SetLocalPosition({1, 2, 3});
    child.SetLocalRotation(Quaternion::Euler(0, 45, 0));
    child.SetParent(parent, false);
    EXPECT_TRUE(Near(child.LocalPosition(), {1, 2, 3}));
    // The same local numbers now mean another world point: (1, 2, 3) lands on (2, 4, 6) under the
    // Scaled parent.
    EXPECT_TRUE(Near(child.Position(), parent->TransformPoint({1, 2, 3})));
    // Order matters: the parent's rotation goes on the left, because the local rotation is applied
    // first.
    EXPECT_TRUE(SameRotation(child.Rotation(), parent->Rotation() * Quaternion::Euler(0, 45, 0)));
    // The child's own scale is one, so it shows the parent's world scale unchanged.
    EXPECT_TRUE(Near(child.LossyScale(), parent->LossyScale()));
}

TEST_P(SetParentTest, WorldAndLocalRoundTrip) {
    Transform* parent = BuildChain();
    Transform& child = SceneObject::Create("child", parent)->GetTransform();
    for (Vector3 p : {Vector3{0, 0, 0}, Vector3{5, -3, 2}, Vector3{-10, 40, 0.5f}}) {
        // The tolerance is wider here because rounding builds up on the way through up to three
        // levels and back, with coordinates as large as 40.
        EXPECT_TRUE(Near(parent->TransformPoint(parent->InverseTransformPoint(p)), p, 1e-3f));
        child.SetPosition(p);
        EXPECT_TRUE(Near(child.Position(), p, 1e-3f));
    }
    const Quaternion q = Quaternion::Euler(-30, 200, 15);
    child.SetRotation(q);
    EXPECT_TRUE(SameRotation(child.Rotation(), q));
    EXPECT_TRUE(Near(child.InverseTransformDirection(child.TransformDirection({0, 0, 1})), {0, 0, 1}));
    // Forward comes from the world rotation alone, so a scaled parent does not change its length.
    EXPECT_TRUE(Near(child.Forward(), q * Vector3::Forward()));
}

// The first three cases each isolate translation, rotation or scale. The last two combine them, in
// one link and then across levels, where a wrong order of composition would show.
INSTANTIATE_TEST_SUITE_P(Parents, SetParentTest,
                         ::testing::Values(ParentCase{"Translated", {{{4, 0, -2}, {0, 0, 0}, 1}}},
                                           ParentCase{"RotatedQuarterTurn", {{{0, 0, 0}, {0, 90, 0}, 1}}},
                                           ParentCase{"Scaled", {{{0, 0, 0}, {0, 0, 0}, 2}}},
                                           ParentCase{"AllAtOnce", {{{3, 1, 2}, {15, -60, 5}, 0.5f}}},
                                           ParentCase{"ThreeLevels",
                                                      {{{1, 0, 0}, {0, 30, 0}, 2},
                                                       {{0, 2, 0}, {20, 0, 0}, 0.5f},
                                                       {{0, 0, 3}, {0, 0, 45}, 3}}}),
                         [](const auto& info) { return std::string(info.param.name); });

class TransformTest : public CoreTest {
protected:
    // Joins the child names in sibling order, so one string compares the whole order. It reads
    // clearly only with one-letter names.
    std::string Order(const Transform& parent) {
        std::string names;
        for (size_t i = 0; i < parent.ChildCount(); ++i)
            names += parent.GetChild(i)->GetSceneObject().name;
        return names;
    }
};

TEST_F(TransformTest, SiblingIndicesReorderChildren) {
    Transform& parent = SceneObject::Create("p")->GetTransform();
    Transform* t[4];
    // Names the children a to d in creation order. The array keeps that order, so t[2] is c
    // wherever it moves.
    for (int i = 0; i < 4; ++i)
        t[i] = &SceneObject::Create(std::string(1, char('a' + i)), &parent)->GetTransform();
    EXPECT_EQ(Order(parent), "abcd");
    EXPECT_EQ(t[2]->GetSiblingIndex(), 2);

    t[2]->SetSiblingIndex(0);
    // The moved child is taken out and put in at the new index; the others keep their relative
    // order.
    EXPECT_EQ(Order(parent), "cabd");
    t[2]->SetAsLastSibling();
    EXPECT_EQ(Order(parent), "abdc");
    t[3]->SetAsFirstSibling();
    EXPECT_EQ(Order(parent), "dabc");
    t[3]->SetSiblingIndex(99); // clamped
    EXPECT_EQ(Order(parent), "abcd");
    // Negative indices clamp to the front, so b goes to index 0.
    t[1]->SetSiblingIndex(-5);
    EXPECT_EQ(Order(parent), "bacd");
    // GetSiblingIndex and GetChild must agree for each child after all the moves.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(parent.GetChild(static_cast<size_t>(t[i]->GetSiblingIndex())), t[i]);

    // Reparenting appends; leaving removes.
    Transform& other = SceneObject::Create("o")->GetTransform();
    SceneObject::Create("x", &other);
    t[0]->SetParent(&other);
    EXPECT_EQ(Order(parent), "bcd");
    EXPECT_EQ(Order(other), "xa");
    // Three children remain, so index 3 is just past the end and gives null.
    EXPECT_EQ(parent.GetChild(3), nullptr);
}

// World placements are cached, so a change to an ancestor has to invalidate everything below it.
// The reads between the changes matter: they fill some caches and leave others stale, which is
// where a missed invalidation would show.
TEST_F(TransformTest, ChildrenFollowTheirAncestorsThroughTheCache) {
    Transform& root = SceneObject::Create("root")->GetTransform();
    Transform& middle = SceneObject::Create("middle", &root)->GetTransform();
    Transform& leaf = SceneObject::Create("leaf", &middle)->GetTransform();
    middle.SetLocalPosition({0, 1, 0});
    leaf.SetLocalPosition({0, 0, 1});
    EXPECT_TRUE(Near(leaf.Position(), {0, 1, 1}));

    middle.SetLocalPosition({0, 2, 0});
    EXPECT_TRUE(Near(middle.Position(), {0, 2, 0})); // only the middle is read again
    root.SetLocalPosition({10, 0, 0});
    // This leaf was last read before the middle moved, so it must pick up both changes: 10 from
    // the root, 2 from the middle and its own 1.
    EXPECT_TRUE(Near(leaf.Position(), {10, 2, 1}));
    root.SetLocalRotation(Quaternion::Euler(0, 90, 0));
    // A quarter turn about y takes +z to +x, so the leaf's offset (0, 2, 1) from the root becomes
    // (1, 2, 0).
    EXPECT_TRUE(Near(leaf.Position(), {11, 2, 0}));
    root.SetLocalScale({2, 2, 2});
    // The root's scale doubles the offset (1, 2, 0) to (2, 4, 0), while the root itself stays at x
    // = 10.
    EXPECT_TRUE(Near(leaf.Position(), {12, 4, 0}));
    EXPECT_TRUE(Near(leaf.LossyScale(), {2, 2, 2}));

    // A move in between reads of the leaf's parent only.
    EXPECT_TRUE(Near(middle.Position(), {10, 4, 0}));
    root.Translate({0, 0, 5}, true);
    EXPECT_TRUE(Near(leaf.Position(), {12, 4, 5}));
    // The leaf leaves the middle but keeps its place, so moving the middle afterwards must no
    // longer reach it.
    leaf.SetParent(&root, true);
    EXPECT_TRUE(Near(leaf.Position(), {12, 4, 5}));
    middle.SetLocalPosition({0, 100, 0});
    EXPECT_TRUE(Near(leaf.Position(), {12, 4, 5}));
}

TEST_F(TransformTest, TranslateRotateAndLookAt) {
    Transform& t = SceneObject::Create("t")->GetTransform();
    t.SetRotation(Quaternion::Euler(0, 90, 0));
    t.Translate({0, 0, 2}); // local: along its own forward, which is +x
    EXPECT_TRUE(Near(t.Position(), {2, 0, 0}));
    t.Translate({0, 0, 2}, true);
    EXPECT_TRUE(Near(t.Position(), {2, 0, 2}));
    t.Rotate({0, 90, 0});
    // The two quarter turns about y add up to a half turn, so forward is now -z.
    EXPECT_TRUE(Near(t.Forward(), {0, 0, -1}));
    t.LookAt({2, 0, 10});
    // The target is a point, not a direction: from (2, 0, 2) to (2, 0, 10) is straight along +z.
    EXPECT_TRUE(Near(t.Forward(), {0, 0, 1}));
    t.LookAt(t.Position()); // no direction: ignored
    EXPECT_TRUE(Near(t.Forward(), {0, 0, 1}));
    t.LookAt({5, 0, 2});
    EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(t.Up(), {0, 1, 0}));
}

TEST_F(TransformTest, FindFollowsAPath) {
    SceneObject* body = SceneObject::Create("body");
    Transform& b = body->GetTransform();
    // Two children called "arm"; only the second has a hand.
    SceneObject::Create("arm", &b);
    Transform& arm2 = SceneObject::Create("arm", &b)->GetTransform();
    Transform& hand = SceneObject::Create("hand", &arm2)->GetTransform();
    Transform& finger = SceneObject::Create("finger", &hand)->GetTransform();

    // The first arm has no hand, so the search must go on to the next child of the same name
    // instead of giving up.
    EXPECT_EQ(b.Find("arm/hand/finger"), &finger);
    EXPECT_EQ(b.Find("arm/hand"), &hand);
    EXPECT_EQ(b.Find("arm")->ChildCount(), 0u) << "a bare name is the first matching child";
    EXPECT_EQ(b.Find("hand"), nullptr) << "only direct children match a bare name";
    EXPECT_EQ(b.Find("arm/leg"), nullptr);
    EXPECT_EQ(b.Find(""), nullptr);
    EXPECT_EQ(engine.GetScene().FindObject("body/arm/hand/finger"), &finger.GetSceneObject());
    // Unlike Transform::Find, the scene finds a bare name at any depth.
    EXPECT_EQ(engine.GetScene().FindObject("finger"), &finger.GetSceneObject());
    // A path may not skip levels: finger is below body but not its direct child.
    EXPECT_EQ(engine.GetScene().FindObject("body/finger"), nullptr);
    EXPECT_TRUE(finger.IsChildOf(b));
    EXPECT_EQ(finger.Root(), &b);
}

// Parenting an object under itself or its own descendant would close a loop with no root. Both
// attempts log an error and leave the hierarchy as it was.
TEST_F(TransformTest, ParentingUnderItsOwnDescendantIsRefused) {
    Transform& a = SceneObject::Create("a")->GetTransform();
    Transform& b = SceneObject::Create("b", &a)->GetTransform();
    LogCapture capture;
    a.SetParent(&b);
    a.SetParent(&a);
    EXPECT_EQ(capture.Count(LogLevel::Error), 2);
    EXPECT_EQ(a.Parent(), nullptr);
    EXPECT_EQ(b.Parent(), &a);
    EXPECT_EQ(a.ChildCount(), 1u);
}

} // namespace
