// Pieces meeting the pick-up trigger, the money magnet, the kick, and the carried column: capacity,
// flight and landing, taking pieces out, saving and loading.
#include "tests/game/economy/EconomyFixture.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"

#include <cmath>

namespace economytest {
namespace {

using platform::LogCapture;
using platform::LogLevel;
using platform::Rigidbody;
using testing_support::Near;

// Adds one helper to EconomyFixture. In these tests an accepted piece is a child of `flight` while
// on its way and of `column` once landed, so its parent tells which state it is in.
class CarriedStackTest : public EconomyFixture {
protected:
    // A carried piece is out of physics in two ways, kinematic body and disabled collider, and
    // both must hold. The piece needs both components, since neither pointer is checked.
    static bool Held(const SceneObject& piece) {
        return piece.GetComponent<Rigidbody>()->IsKinematic() &&
               !piece.GetComponent<platform::Collider>()->Enabled();
    }
};

TEST_F(CarriedStackTest, AWoodPieceFallingIntoThePickUpLandsOnTheColumnAndIsSaved) {
    // Dropped straight above the carrier with no call to AddToTheStack, so the piece has to come
    // in through the trigger.
    SceneObject* wood = Spawn(Kind::wood, CARRIER_AT + Vector3{0, 2, 0});
    Seconds(1.5f);
    ASSERT_EQ(wood->GetTransform().Parent(), column) << "fell into the trigger, flew and landed";
    EXPECT_TRUE(Near(wood->GetTransform().Position(), stacker->SlotPosition(0), 1e-4f));
    EXPECT_TRUE(Held(*wood));
    EXPECT_EQ(Shown(Kind::wood), "1");
    // This is the kind number of wood, not a count; the "1" above is the count.
    EXPECT_EQ(Saved(), "0");
    EXPECT_EQ(stacker->GetCount(Kind::wood), 1);
}

TEST_F(CarriedStackTest, OnlyAPieceOnTheEnteringObjectItselfIsPickedUp) {
    // A plain box, and a piece whose collider sits on a child rather than on the piece.
    SceneObject* box = SceneObject::Create("Box");
    // Same starting point as the wood piece of the test above, which does land. What differs is
    // that no CompoundBase sits here.
    box->GetTransform().SetPosition(CARRIER_AT + Vector3{0, 2, 0});
    box->AddComponent<Rigidbody>();
    box->AddComponent<platform::BoxCollider>();
    SceneObject* parentPiece = SceneObject::Create("Parent piece");
    parentPiece->GetTransform().SetPosition(CARRIER_AT + Vector3{0.3f, 2, 0});
    parentPiece->AddComponent<CompoundBase>()->compoundType = Kind::wood;
    parentPiece->AddComponent<Rigidbody>();
    // The piece and its body sit on the parent, the collider on this child, so the object that
    // enters has no CompoundBase of its own.
    SceneObject::Create("Shape", &parentPiece->GetTransform())->AddComponent<platform::BoxCollider>();

    int detected = 0;
    auto* count = &detected;
    // The handler counts into a local of this test, so it may only be called while the test body
    // runs.
    checker->onCompoundDetected.Add([count](CompoundBase&) { ++*count; });
    Seconds(1);
    EXPECT_EQ(detected, 0);
    EXPECT_EQ(flight->ChildCount() + column->ChildCount(), 0u);
    EXPECT_EQ(Shown(Kind::wood), "");
}

TEST_F(CarriedStackTest, AFullStackRefusesWoodWithAWarningButStillCreditsMoney) {
    // Nine landed pieces and the iron one in flight make ten, the most the stack holds, so
    // capacity has to include pieces that have not landed yet.
    Carry(std::vector<Kind>(9, Kind::wood));
    stacker->AddToTheStack(*Spawn(Kind::iron, {-20, 5, 0})); // still on its way
    ASSERT_EQ(flight->ChildCount(), 1u);
    const int balance = game->money;

    LogCapture log;
    SceneObject* refused = Spawn(Kind::wood, {5, 5, 5});
    SceneObject* coin = Spawn(Kind::money, {6, 5, 5});
    // The raw pointer is useless once the coin is destroyed; the Ref can still be asked, and turns
    // false.
    const platform::Ref<SceneObject> coinRef = coin;
    stacker->AddToTheStack(*refused);
    stacker->AddToTheStack(*coin);

    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Stack reached max!"));
    EXPECT_EQ(refused->GetTransform().Parent(), nullptr) << "left loose in the world";
    EXPECT_FALSE(refused->GetComponent<Rigidbody>()->IsKinematic());
    EXPECT_TRUE(refused->GetComponent<platform::Collider>()->Enabled());
    EXPECT_EQ(Shown(Kind::wood), "9");

    // The balance and the crash snapshot change within the call itself, before any frame runs. The
    // coin object goes by the next frame, and the label is given 0.4 s to catch up.
    EXPECT_EQ(game->money, balance + 1);
    EXPECT_EQ(CrashSnapshot()->GetInt("money", 0), balance + 1);
    RunFrames(1);
    EXPECT_FALSE(coinRef) << "a credited piece is gone";
    Seconds(0.4f);
    EXPECT_EQ(moneyLabel->text, std::to_string(balance + 1));
}

TEST_F(CarriedStackTest, PiecesLandInTheOrderTheyComeWithinReachAndAreSavedOnlyWhenTheyLand) {
    // Offset (-8, 4, -8) puts this piece 12 units from the carrier, while the next one starts a
    // quarter unit from slot 0. The far one is handed over first, so order of acceptance and order
    // of landing differ.
    SceneObject* far = Spawn(Kind::wood, CARRIER_AT + Vector3{-8, 4, -8});
    SceneObject* near = Spawn(Kind::iron, stacker->SlotPosition(0) + Vector3{0.25f, 0, 0});
    stacker->AddToTheStack(*far);
    stacker->AddToTheStack(*near);
    EXPECT_EQ(Saved(), "<none>") << "accepting is not carrying yet";
    EXPECT_EQ(Shown(Kind::wood), "1") << "the counter counts pieces in flight";
    EXPECT_EQ(Shown(Kind::iron), "1");
    EXPECT_TRUE(Held(*far));

    RunFrames(1);
    ASSERT_EQ(near->GetTransform().Parent(), column) << "the later but nearer piece takes slot 0";
    EXPECT_EQ(Saved(), "1");
    EXPECT_EQ(stacker->GetCount(Kind::wood), 0) << "a flying piece is not counted";

    // No save in frames in which nothing lands.
    store->SetString(Stacker::STACK_SAVE, "untouched");
    // The column still holds the iron piece, so a save in either frame would replace the marker
    // with "1".
    RunFrames(2);
    ASSERT_EQ(far->GetTransform().Parent(), flight);
    EXPECT_EQ(Saved(), "untouched");

    // Capped at 300 frames, so a piece that never lands fails the assertion below instead of
    // hanging the run.
    int frames = 0;
    while (far->GetTransform().Parent() == flight && frames++ < 300)
        RunFrames(1);
    ASSERT_EQ(far->GetTransform().Parent(), column);
    EXPECT_TRUE(Near(far->GetTransform().Position(), stacker->SlotPosition(1), 1e-4f));
    EXPECT_EQ(far->GetTransform().LocalRotation(), platform::Quaternion::Identity());
    EXPECT_EQ(far->GetTransform().LocalScale(), Vector3::One());
    EXPECT_EQ(Saved(), "1,0");
    EXPECT_EQ(stacker->GetCount(Kind::wood), 1) << "counted from the frame it lands in";
}

TEST_F(CarriedStackTest, TwoPiecesAtTheSameSlotTakeItAndTheOneAboveInOneFrame) {
    SceneObject* first = Spawn(Kind::wood, stacker->SlotPosition(0));
    SceneObject* second = Spawn(Kind::iron, stacker->SlotPosition(0));
    stacker->AddToTheStack(*first);
    stacker->AddToTheStack(*second);
    // Both start exactly on slot 0. The first fills it, which makes slot 1 the target of the
    // second within the same frame.
    RunFrames(1);
    EXPECT_EQ(Column(), (std::vector<Kind>{Kind::wood, Kind::iron}));
    EXPECT_TRUE(Near(second->GetTransform().Position(), stacker->SlotPosition(1), 1e-4f));
    EXPECT_EQ(Saved(), "0,1");
}

TEST_F(CarriedStackTest, TakingTheLowestWoodDropsThePiecesAboveAtOnceAndSavesOnlyWhenAsked) {
    Carry({Kind::wood, Kind::iron, Kind::wood});
    ASSERT_EQ(Saved(), "0,1,0");
    Transform* bottom = column->GetChild(0);
    Transform* iron = column->GetChild(1);
    Transform* top = column->GetChild(2);

    // Two woods are carried, at the bottom and at the top; the search has to return the lower one.
    Transform* taken = stacker->RemoveFromStack(Kind::wood);
    ASSERT_EQ(taken, bottom);
    EXPECT_EQ(taken->Parent(), column) << "handed out still on the column";
    EXPECT_TRUE(Near(iron->Position(), stacker->SlotPosition(0), 1e-4f));
    EXPECT_TRUE(Near(top->Position(), stacker->SlotPosition(1), 1e-4f));
    EXPECT_EQ(Shown(Kind::wood), "1");
    EXPECT_EQ(Saved(), "0,1,0");

    // Save writes what is still parented to the column, so the caller detaches the taken piece
    // first. Until then the store keeps the old "0,1,0".
    taken->SetParent(nullptr);
    stacker->Save();
    EXPECT_EQ(Saved(), "1,0");
    EXPECT_EQ(Column(), (std::vector<Kind>{Kind::iron, Kind::wood}));
}

TEST_F(CarriedStackTest, NothingToTakeReturnsNoneAndLeavesTheCounterAlone) {
    EXPECT_EQ(stacker->GetLastCompound(), nullptr);
    Carry({Kind::wood});
    EXPECT_EQ(stacker->RemoveFromStack(Kind::iron), nullptr);
    EXPECT_EQ(Shown(Kind::wood), "1");
    Transform* top = stacker->GetLastCompound();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetSceneObject().GetComponent<CompoundBase>()->compoundType, Kind::wood);
    // GetLastCompound takes its piece off the counter although the piece is still on the column:
    // wood, at index 0, showed 1 before the call and is 0 after it.
    EXPECT_EQ(counter->compoundTypes[0], 0);

    top->SetParent(nullptr);
    stacker->Save();
    EXPECT_TRUE(store->HasKey(Stacker::STACK_SAVE));
    EXPECT_EQ(Saved(), "") << "an empty column saves the empty text";
}

TEST_F(CarriedStackTest, LoadRebuildsTheSavedColumnAndSkipsWhatNamesNoPiece) {
    const std::vector<Kind> full(10, Kind::wood); // maxStack is 10
    struct Case {
        std::string saved;
        std::vector<Kind> column;
        int warnings;
        std::string said; // what the warnings quote
    };
    // Bad parts are skipped one by one and share a single warning: in "1,,-3,2,1" the empty part,
    // -3 and 2 go, leaving two irons. A -1 is dropped without a warning.
    const Case cases[] = {
        {"0,0,1", {Kind::wood, Kind::wood, Kind::iron}, 0, ""},
        {"-1,0", {Kind::wood}, 0, ""},
        {"", {}, 0, ""},
        {"x,0,7", {Kind::wood}, 1, "x,0,7"},
        {"1,,-3,2,1", {Kind::iron, Kind::iron}, 1, "1,,-3,2,1"},
        // More than the column holds: cut to it, and said so.
        {"0,0,0,0,0,0,0,0,0,0,0,0", full, 1, "holds 12 pieces, more than the 10"},
        // A damaged column of 20,000 pieces loads the ten that fit, quickly.
        {[] {
             std::string many = "0";
             // Starts at 1 because the text already holds one piece: "0" and 19,999 times ",0"
             // make 20,000.
             for (int i = 1; i < 20000; ++i)
                 many += ",0";
             return many;
         }(),
         full, 1, "holds 20000 pieces"},
        // Bytes that would drive a terminal, in a long text: quoted short and escaped.
        {"0,\x1b[2J" + std::string(100000, 'z'), {Kind::wood}, 1, "0,\\x1b[2Jzzz"},
    };
    for (const Case& c : cases) {
        // Excerpted because some cases are very long or hold an escape byte, which would end up in
        // the test output.
        SCOPED_TRACE("saved \"" + platform::Log::Excerpt(c.saved, 40) + "\"");
        // Clears the previous case's column. Walking down keeps the remaining indices valid as
        // children vanish, and testing before the decrement stops the unsigned index at 0.
        for (size_t i = column->ChildCount(); i-- > 0;)
            platform::DestroyImmediate(&column->GetChild(i)->GetSceneObject());
        store->SetString(Stacker::STACK_SAVE, c.saved);
        counter->compoundTypes.assign(2, 0);

        // Opened after the set-up, within the loop, so the counts below cover this one Load.
        LogCapture log;
        stacker->Load();
        EXPECT_EQ(Column(), c.column);
        for (size_t i = 0; i < column->ChildCount(); ++i) {
            EXPECT_TRUE(
                Near(column->GetChild(i)->Position(), stacker->SlotPosition(static_cast<int>(i)), 1e-4f));
            EXPECT_TRUE(Held(column->GetChild(i)->GetSceneObject()));
        }
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
        if (c.warnings > 0) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, c.said));
        }
        for (const auto& entry : log.Entries())
            EXPECT_LT(entry.message.size(), 300u) << "a saved value is quoted, never copied whole";
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_EQ(Saved(), c.saved) << "loading writes nothing";
        int wood = 0, iron = 0;
        // Everything that is not wood counts as iron, which holds as long as the table above uses
        // just these two kinds.
        for (Kind kind : c.column)
            ++(kind == Kind::wood ? wood : iron);
        EXPECT_EQ(counter->compoundTypes, (std::vector<int>{wood, iron}));
    }
}

TEST_F(CarriedStackTest, TheMoneyMagnetFollowsThePlayerOnlyWhenTheGameSaysSo) {
    for (bool magnet : {false, true}) {
        SCOPED_TRACE(magnet ? "magnetMoney set" : "magnetMoney clear");
        game->magnetMoney = magnet;
        SceneObject* coin = Spawn(Kind::money, {-10, 0.5f, 3});
        const platform::Ref<SceneObject> coinRef = coin;
        // Without gravity the coin does not fall, so any sideways movement comes from the magnet.
        coin->GetComponent<Rigidbody>()->SetUseGravity(false);
        // Height is left out of the distance. The lambda reads the coin through its raw pointer,
        // so it must not be called once the coin has been credited and destroyed.
        auto Horizontal = [&] {
            const Vector3 d = pc->GetTransform().Position() - coin->GetTransform().Position();
            return std::sqrt(d.x * d.x + d.z * d.z);
        };
        const float start = Horizontal();
        RunFrames(1);
        if (!magnet) {
            EXPECT_FALSE(coin->GetComponent<CompoundMagnet>()->magnetOn);
            EXPECT_NEAR(Horizontal(), start, 1e-4f);
            platform::DestroyImmediate(coin);
            continue;
        }
        // One frame closes the fraction 4 * FRAME of the distance, so the pull is proportional to
        // how far away the coin is.
        EXPECT_NEAR(Horizontal(), start * (1 - 4 * FRAME), 1e-3f);
        // Wherever the player goes.
        pc->GetTransform().SetPosition(CARRIER_AT + Vector3{0, 0, 0.2f});
        const int balance = game->money;
        Seconds(3);
        EXPECT_FALSE(coinRef) << "reached the pick-up and was credited";
        EXPECT_EQ(game->money, balance + 1);
    }
}

TEST_F(CarriedStackTest, TheKickLeapsUpAndSidewaysAndSpinsInDegrees) {
    for (uint32_t seed : {1u, 42u, 977u}) {
        SCOPED_TRACE(seed);
        SceneObject* piece = Spawn(Kind::wood, {30, 10, 30});
        auto* body = piece->GetComponent<Rigidbody>();
        body->SetUseGravity(false);
        // Seeds the shared generator just before the kick, so a separate source with the same seed
        // predicts its draw. This works only while the circle point is the first thing Kick draws.
        platform::Random::InitState(seed);
        const platform::Vector2 c = platform::RandomSource(seed).InsideUnitCircle();
        CompoundBase::Kick(*piece);
        RunPhysicsSteps(1);
        // The circle's y becomes the world's z and the upward part is fixed: c = (0.5, -0.2) gives
        // (1.5, 3, -0.6).
        const Vector3 kick{3 * c.x, 3, 3 * c.y};
        EXPECT_TRUE(Near(body->Velocity(), kick, 1e-3f));
        // The spin reuses the same vector, scaled by about 57.3, so the upward 3 becomes roughly
        // 172. The larger numbers need the wider tolerance.
        EXPECT_TRUE(Near(body->AngularVelocity(), kick * platform::Mathf::Rad2Deg, 0.5f));
        EXPECT_LE(std::hypot(kick.x, kick.z), 3.0f);
        // The next seed spawns at the same spot, so this piece must be gone by then.
        platform::DestroyImmediate(piece);
    }
}

} // namespace
} // namespace economytest
