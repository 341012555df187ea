// A tree chopped through the player's building event: wood drops, shrinking, felling, hiding and
// regrowth on the timer service.
#include "tests/game/economy/EconomyFixture.h"

#include "game/economy/Tree.h"
#include "platform/physics/Collider.h"

#include <algorithm>

namespace economytest {
namespace {

using testing_support::Near;

// The tree reacts to chops only while the player is registered with it, so tests call
// OnPlayerEntered before Chop. Chop fires the player's building event, and the tree hears it
// through the subscription made on entry.
class TreeTest : public EconomyFixture {
protected:
    static inline const Vector3 TREE_AT{10, 0, 10};
    // Turns seconds into physics steps in integer arithmetic. Call sites multiply before dividing:
    // 50 * 5 / 10 is 25 steps, or half a second, whereas 5 / 10 taken first would give 0.
    static constexpr int64_t STEPS_PER_SECOND = 50;

    void SetUp() override {
        EconomyFixture::SetUp();
        // The batch holds back start-up hooks until EndBatch, so the tree starts with its collider
        // and crown already in place.
        engine->GetScene().BeginBatch();
        SceneObject* object = SceneObject::Create("Tree");
        object->GetTransform().SetPosition(TREE_AT);
        object->AddComponent<platform::BoxCollider>()->SetSize({1, 4, 1});
        visual = &SceneObject::Create("Crown", &object->GetTransform())->GetTransform();
        tree = object->AddComponent<Tree>();
        // Ground for the dropped wood.
        SceneObject* ground = SceneObject::Create("Ground");
        // Half the box's height below zero, so the top face lies at y = 0, level with the tree's
        // foot.
        ground->GetTransform().SetPosition({10, -0.5f, 10});
        ground->AddComponent<platform::BoxCollider>()->SetSize({20, 1, 20});
        engine->GetScene().EndBatch();
        RunFrames(1);
        tree->AddOnPlayerEnterCall([this](platform::Object* sender, const BuildingEventArgs&) {
            ++enterCalls;
            EXPECT_EQ(sender, tree);
        });
    }

    // One chop; the new wood piece at the moment it appears.
    Vector3 Chop() {
        // The count is taken before the event so that a chop yielding no wood, or two pieces, is
        // caught. An empty list returns a zero vector instead of reading back() of nothing.
        const size_t before = Loose(Kind::wood).size();
        pc->onBuildingEvent.Invoke();
        const std::vector<SceneObject*> wood = Loose(Kind::wood);
        EXPECT_EQ(wood.size(), before + 1) << "one piece per chop";
        return wood.empty() ? Vector3{} : wood.back()->GetTransform().Position();
    }
    // Both conditions matter: a felled tree loses its collider first and stays active for a while
    // before it is hidden.
    bool Standing() const {
        return tree->GetSceneObject().ActiveSelf() && tree->GetComponent<platform::Collider>()->Enabled();
    }
    float Scale() const { return tree->GetTransform().LocalScale().x; }

    Tree* tree = nullptr;
    Transform* visual = nullptr;
    int enterCalls = 0;
};

TEST_F(TreeTest, ThreeChopsFellTheTreeWhichHidesAndGrowsBackOnTime) {
    tree->OnPlayerEntered(*pc);
    EXPECT_EQ(enterCalls, 1);

    const float heights[] = {4, 2, 0};
    // Wood appears two units up for each health point left after the chop: 2 left gives 4, 1 left
    // gives 2, and the felling chop drops it at the foot.
    for (float height : heights) {
        SCOPED_TRACE(height);
        EXPECT_TRUE(Near(Chop(), TREE_AT + Vector3{0, height, 0}, 1e-4f));
        EXPECT_TRUE(Near(Effect(2).GetTransform().Position(), TREE_AT + Vector3{0, 0.5f, 0}, 1e-4f));
        EXPECT_TRUE(Effect(2).IsPlaying());
        RunFrames(1);
    }
    EXPECT_EQ(std::count(vibration->pulses.begin(), vibration->pulses.end(), platform::HapticTypes::Light),
              3);
    EXPECT_EQ(tree->health, 0);
    EXPECT_FALSE(tree->GetComponent<platform::Collider>()->Enabled()) << "the search no longer finds it";
    EXPECT_FALSE(pc->onBuildingEvent.Contains(platform::Callback::Of<&Tree::Hit>(tree)));

    // Hidden 0.6 s after the felling chop, on physics-step time.
    RunPhysicsSteps(STEPS_PER_SECOND * 5 / 10);
    EXPECT_TRUE(tree->GetSceneObject().ActiveSelf());
    EXPECT_LT(Scale(), 0.05f) << "shrunk to nothing before it hides";
    // Ten more steps bring the total to about 0.7 s, just past the moment of hiding.
    RunPhysicsSteps(STEPS_PER_SECOND * 2 / 10);
    EXPECT_FALSE(tree->GetSceneObject().ActiveSelf());

    RunPhysicsSteps(STEPS_PER_SECOND * 44);
    EXPECT_FALSE(Standing()) << "still hidden at 44.7 s";
    RunPhysicsSteps(STEPS_PER_SECOND * 5 / 10);
    ASSERT_TRUE(Standing()) << "back at 45 s";
    EXPECT_EQ(tree->health, Tree::MAX_HEALTH);
    // The overshoot falls on some frame in the middle of the growth, so the largest scale is
    // tracked and the final one checked separately.
    float peak = 0;
    for (int f = 0; f < 70; ++f) {
        RunFrames(1);
        peak = std::max(peak, Scale());
    }
    EXPECT_GT(peak, 1.02f) << "grows back with an elastic overshoot";
    EXPECT_NEAR(Scale(), 1, 1e-3f);

    tree->OnPlayerEntered(*pc);
    for (int chop = 0; chop < 3; ++chop)
        Chop();
    EXPECT_EQ(tree->health, 0) << "a regrown tree takes three more chops";
}

TEST_F(TreeTest, WalkingAwayAfterOneChopLeavesItTwoThirdsGrownAndComingBackContinues) {
    tree->OnPlayerEntered(*pc);
    tree->OnPlayerEntered(*pc); // found twice; one chop is still one hit
    Chop();
    EXPECT_EQ(tree->health, 2);
    RunFrames(3);
    EXPECT_NE(visual->LocalRotation(), platform::Quaternion::Identity()) << "the crown shakes";
    Seconds(0.6f);
    EXPECT_NEAR(Scale(), 2.0f / 3.0f, 1e-3f);
    EXPECT_EQ(visual->LocalRotation(), platform::Quaternion::Identity()) << "and settles";

    tree->OnPlayerExited(*pc);
    // Invoked directly because Chop would expect a new piece of wood.
    pc->onBuildingEvent.Invoke();
    EXPECT_EQ(tree->health, 2) << "chops elsewhere do not reach it";

    tree->OnPlayerEntered(*pc);
    EXPECT_TRUE(Near(Chop(), TREE_AT + Vector3{0, 2, 0}, 1e-4f));
    Chop();
    EXPECT_EQ(tree->health, 0);
    // Two entries at the start and one on the return. A repeated entry still raises the enter
    // event, although it does not double the hits.
    EXPECT_EQ(enterCalls, 3);
}

TEST_F(TreeTest, NoVibrationWhenTheSettingIsOff) {
    OrvoTemplate::DataManager::instance->vibration = false;
    tree->OnPlayerEntered(*pc);
    Chop();
    EXPECT_TRUE(vibration->pulses.empty());
}

} // namespace
} // namespace economytest
