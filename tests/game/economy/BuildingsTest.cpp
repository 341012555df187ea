// The processing, disposal and gun buildings with a player standing at them, and the player detector
// meeting real bodies.
#include "tests/game/economy/EconomyFixture.h"

#include "game/economy/DisposeBuilding.h"
#include "game/economy/GunBuilding.h"
#include "game/economy/IronBuilding.h"
#include "game/economy/PlayerDetector.h"

namespace economytest {
namespace {

using testing_support::Near;

// Counts a building's OnPlayerEnterCall.
struct EnterCounter {
    int calls = 0;
    void Listen(IBuilding& building) {
        // The callback keeps this counter's address, so the counter must outlive the building's
        // last call and must not be moved; the fixture holds it as a member for that reason.
        building.AddOnPlayerEnterCall([this](platform::Object*, const BuildingEventArgs&) { ++calls; });
    }
};

class BuildingsTest : public EconomyFixture {
protected:
    // Gives the object its collider and both child points before the building component is added.
    // The points are only remembered in `input` and `output`; each test assigns the ones its
    // building type uses, and a second call overwrites them.
    template <class B> B* MakeBuilding(const char* name, Vector3 at) {
        SceneObject* object = SceneObject::Create(name);
        object->GetTransform().SetPosition(at);
        object->AddComponent<platform::BoxCollider>();
        input = &SceneObject::Create("Input", &object->GetTransform())->GetTransform();
        input->SetLocalPosition({0, 1, 0});
        // The quarter turn makes this point's forward direction differ from that of an unrotated
        // object, so the disposal test can tell that the effect really copies it.
        input->SetLocalEulerAngles({0, 90, 0});
        output = &SceneObject::Create("Output", &object->GetTransform())->GetTransform();
        output->SetLocalPosition({2, 0.2f, 0});
        B* building = object->template AddComponent<B>();
        enters.Listen(*building);
        return building;
    }

    Transform* input = nullptr;
    Transform* output = nullptr;
    EnterCounter enters;
};

// Seconds counted from the entry: wood is taken at 0 and 0.2, and the checks fall at 0.1, 0.25,
// 0.55, 0.65 and 1.65.
TEST_F(BuildingsTest, ProcessingTurnsBothWoodPiecesIntoLooseIronOneEveryFifthOfASecond) {
    auto* building = MakeBuilding<IronBuilding>("Smelter", {-6, 0, 0});
    building->inputCompoundPos = input;
    building->outputCompoundPos = output;
    // The iron sits between the two wood pieces, so the building has to choose by kind, and the
    // gap left below the iron has to close.
    Carry({Kind::wood, Kind::iron, Kind::wood});
    // Children are looked up before the entry, because taking a piece changes the indexes of those
    // above it.
    Transform* lowerWood = column->GetChild(0);
    Transform* carriedIron = column->GetChild(1);
    // A reference that turns false once the object is destroyed; the plain pointer could not be
    // tested for that later.
    const platform::Ref<SceneObject> taken = &lowerWood->GetSceneObject();

    // The first take happens inside this call: no frame runs before the checks that follow.
    building->OnPlayerEntered(*pc);
    EXPECT_EQ(enters.calls, 1);
    EXPECT_TRUE(building->IsBusy());
    EXPECT_EQ(lowerWood->Parent(), &building->GetTransform()) << "the lower wood goes first";
    EXPECT_TRUE(Near(carriedIron->Position(), stacker->SlotPosition(0), 1e-4f))
        << "the iron drops a slot at once";
    ASSERT_EQ(Loose(Kind::iron).size(), 1u);
    EXPECT_TRUE(Near(Loose(Kind::iron)[0]->GetTransform().Position(), output->Position(), 1e-4f));
    // Kind numbers from the bottom up: "0,1,0" without its lowest wood leaves iron, then wood.
    EXPECT_EQ(Saved(), "1,0");
    EXPECT_EQ(Shown(Kind::wood), "1");

    Seconds(0.1f);
    EXPECT_EQ(Loose(Kind::iron).size(), 1u);
    Seconds(0.15f);
    EXPECT_EQ(Loose(Kind::iron).size(), 2u) << "the second 0.2 s after the first";
    EXPECT_EQ(Saved(), "1");
    EXPECT_EQ(Column(), (std::vector<Kind>{Kind::iron}));

    Seconds(0.3f); // 0.55 s after the first take: landed on the input point
    ASSERT_TRUE(taken);
    EXPECT_TRUE(Near(taken->GetTransform().Position(), input->Position(), 1e-3f));
    Seconds(0.1f);
    EXPECT_FALSE(taken) << "destroyed 0.6 s after it was taken";

    // Long enough for five more turns of 0.2 s, so a building that went on to take the iron would
    // be caught.
    Seconds(1);
    EXPECT_FALSE(building->IsBusy()) << "no wood left";
    EXPECT_EQ(Loose(Kind::iron).size(), 2u);
    EXPECT_EQ(Column(), (std::vector<Kind>{Kind::iron})) << "the iron carried before stays on the back";
    EXPECT_EQ(Shown(Kind::iron), "1");
    building->OnPlayerExited(*pc);
}

// Pieces are taken at 0, 0.2 and 0.4 s. The exit at 0.45 s comes before the turn due at 0.6 s,
// which leaves two of the five.
TEST_F(BuildingsTest, DisposalTakesFromTheTopAndStopsWhenThePlayerMovesOff) {
    auto* building = MakeBuilding<DisposeBuilding>("Bin", {6, 0, 0});
    building->inputCompoundPos = input;
    Carry({Kind::wood, Kind::iron, Kind::wood, Kind::iron, Kind::wood});

    building->OnPlayerEntered(*pc);
    EXPECT_EQ(enters.calls, 1);
    // The last number is the top piece: "0,1,0,1,0" has lost its final wood.
    EXPECT_EQ(Saved(), "0,1,0,1");
    Seconds(0.25f);
    EXPECT_EQ(Saved(), "0,1,0");
    Seconds(0.2f); // the third is taken at 0.4 s
    EXPECT_EQ(Saved(), "0,1");
    building->OnPlayerExited(*pc);
    EXPECT_FALSE(building->IsBusy());

    // The first piece's jump ends at 0.5 s and plays the effect where it lands.
    EXPECT_FALSE(Effect(4).IsPlaying());
    // From 0.45 s to 0.55 s, across the landing at 0.5 s; the check before this step shows that
    // the effect is not started at the take.
    Seconds(0.1f);
    EXPECT_TRUE(Effect(4).IsPlaying());
    EXPECT_TRUE(Near(Effect(4).GetTransform().Position(), input->Position(), 1e-4f));
    EXPECT_TRUE(Near(Effect(4).GetTransform().Forward(), input->Forward(), 1e-4f));

    // Pieces taken at 0.2 s and 0.4 s are still on their way after the exit, so they get time to
    // finish before the children are counted.
    Seconds(1);
    EXPECT_EQ(Column(), (std::vector<Kind>{Kind::wood, Kind::iron})) << "the two lowest stay";
    EXPECT_EQ(Saved(), "0,1");
    EXPECT_EQ(Shown(Kind::wood), "1");
    EXPECT_EQ(Shown(Kind::iron), "1");
    EXPECT_EQ(building->GetTransform().ChildCount(), 2u) << "the taken pieces are gone, its own points stay";
}

// The second entry raises the call again but takes no piece, so five become four and not three.
// Were a transfer started per entry, one could survive the exits and go on taking during the
// second that follows.
TEST_F(BuildingsTest, ABuildingEnteredTwiceRunsOneTransferThatEndsWithTheExit) {
    auto* building = MakeBuilding<DisposeBuilding>("Bin", {6, 0, 0});
    building->inputCompoundPos = input;
    Carry({Kind::wood, Kind::wood, Kind::wood, Kind::wood, Kind::wood});
    building->OnPlayerEntered(*pc);
    building->OnPlayerEntered(*pc); // a second collider of the same building
    EXPECT_EQ(column->ChildCount(), 4u);
    EXPECT_EQ(enters.calls, 2);
    building->OnPlayerExited(*pc);
    building->OnPlayerExited(*pc);
    Seconds(1);
    EXPECT_EQ(column->ChildCount(), 4u) << "nothing keeps taking pieces after the player left";
}

TEST_F(BuildingsTest, TheGunBuildingOpensTheShopOnlyOutsideAWave) {
    auto* building = MakeBuilding<GunBuilding>("Armoury", {0, 0, -6});
    // A wave runs while an enemy hangs under the level's spawn parent.
    SceneObject* enemies = SceneObject::Create("Enemies");
    island->spawnParent = &enemies->GetTransform();
    SceneObject* enemy = SceneObject::Create("Enemy", &enemies->GetTransform());
    ASSERT_TRUE(island->isWaveActive());
    building->OnPlayerEntered(*pc);
    // Longer than the 0.5 s fade, so a shop that opened late would be seen too.
    Seconds(0.6f);
    EXPECT_EQ(enters.calls, 0) << "a refused entry raises nothing";
    EXPECT_FALSE(shop->GetSceneObject().ActiveSelf());

    // Removed at once rather than at the end of a frame, because the next line already asks
    // whether the wave is over.
    platform::DestroyImmediate(enemy);
    ASSERT_FALSE(island->isWaveActive());
    building->OnPlayerEntered(*pc);
    EXPECT_EQ(enters.calls, 1);
    // The shop is active as soon as the entry returns; only its alpha, which the fixture sets to
    // 0, needs time to reach 1.
    EXPECT_TRUE(shop->GetSceneObject().ActiveSelf());
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(shop->GetComponent<platform::CanvasGroup>()->alpha, 1) << "faded in over 0.5 s";
    building->OnPlayerExited(*pc);
    EXPECT_TRUE(shop->GetSceneObject().ActiveSelf()) << "leaving does not close it";
}

TEST_F(BuildingsTest, ThePlayerDetectorReportsThePlayerAndCanRemoveItselfAfterAnyContact) {
    struct Case {
        bool player;
        bool destroyOnEvent;
        int entered;
        int exited;
        bool detectorLeft;
    };
    // The crate raises neither event, yet its contact still removes a detector with destroyOnEvent
    // set. In the last row the player's entry is reported before the removal, and the exit is not,
    // since no detector is left to report it.
    const Case cases[] = {
        {true, false, 1, 1, true},
        {false, true, 0, 0, false},
        {true, true, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.player ? "player" : "crate") +
                     (c.destroyOnEvent ? ", destroyOnEvent" : ""));
        SceneObject* zone = SceneObject::Create("Zone");
        zone->GetTransform().SetPosition({0, 0, 20});
        auto* shape = zone->AddComponent<platform::BoxCollider>();
        // Centred on z = 20 the zone spans z 19 to 21, so the mover's stops at 16, 20 and 24 lie
        // before, inside and beyond it.
        shape->SetSize({2, 2, 2});
        shape->SetTrigger(true);
        auto* detector = zone->AddComponent<PlayerDetector>();
        detector->destroyOnEvent = c.destroyOnEvent;
        const platform::Ref<PlayerDetector> detectorRef = detector;
        int entered = 0, exited = 0;
        PlayerController* seen = nullptr;
        // Both listeners write to locals of this loop pass, so the zone must be destroyed before
        // the pass ends.
        detector->onPlayerEntered.Add([&](PlayerController& who) {
            ++entered;
            seen = &who;
        });
        detector->onPlayerExited.Add([&](PlayerController&) { ++exited; });

        // The player's feet: a body under the player's own object; or a crate.
        SceneObject* mover = SceneObject::Create("Mover", c.player ? &pc->GetTransform() : nullptr);
        // A kinematic body stays where it is put, so only the positions set below bring it into
        // the zone and out.
        mover->AddComponent<platform::Rigidbody>()->SetKinematic(true);
        mover->AddComponent<platform::BoxCollider>();
        for (float z : {16.0f, 20.0f, 24.0f}) {
            mover->GetTransform().SetPosition({0, 0, z});
            RunPhysicsSteps(3);
        }
        EXPECT_EQ(entered, c.entered);
        EXPECT_EQ(exited, c.exited);
        // The listener receives the player's component although the collider that touched the zone
        // belongs to a child object.
        EXPECT_EQ(seen, c.entered > 0 ? pc : nullptr);
        EXPECT_EQ(static_cast<bool>(detectorRef), c.detectorLeft);
        EXPECT_FALSE(zone->IsDestroyed()) << "its object stays";
        // In the player cases the mover hangs under the player and would otherwise stay there for
        // the next case.
        platform::DestroyImmediate(mover);
        platform::DestroyImmediate(zone);
    }
}

} // namespace
} // namespace economytest
