// The character's hands, gun pivots, weapon upgrades and target choice, with enemies standing still
// around it and the physics steps running.
#include "tests/game/player/PlayerScene.h"

#include "platform/core/Log.h"
#include "platform/core/Objects.h"

#include <gtest/gtest.h>

namespace {

using namespace player_scene;
using testing_support::Near;

// Enemies are reported by calling OnEnemyEntered directly, so a test decides exactly who is in the
// list and in which order, and an added enemy counts for nothing until it is entered.
class PlayerWeaponsTest : public PlayerScene {
protected:
    // Degrees between where a pivot points and the way to its target, on the ground plane.
    float AimError(const GunPivot& pivot, const Transform& target) const {
        // Both directions are flattened, so a height difference between the pivot and the target
        // adds no error. The way starts at the pivot's own position and not at the character's.
        const Transform& p = pivot.GetTransform();
        return Vector3::Angle(Flat(p.Forward()), Flat(target.Position() - p.Position()));
    }
    void Enter(Transform& enemy) { pc->OnEnemyEntered(enemy); }
    void Settle() { RunPhysicsSteps(100); } // two seconds: every turn is done
};

// --- hands -------------------------------------------------------------------------------------------

TEST_F(PlayerWeaponsTest, AHandHoldsOneEntryAtATimeAndAnUnknownNameLeavesItEmpty) {
    Build();
    PlayerHand& hand = *rightHand;
    EXPECT_EQ(hand.currentEquipment, -1) << "a new player starts unarmed";
    EXPECT_EQ(hand.GetCurrentGun(), nullptr);

    hand.Equip("mac");
    CountingGun* mac = Gun(hand, "mac");
    EXPECT_EQ(hand.CurrentName(), "mac");
    EXPECT_EQ(hand.GetCurrentGun(), mac);
    EXPECT_EQ(hand.GetCurrentIK(), mac->ikPosition.Get());
    EXPECT_TRUE(mac->GetSceneObject().ActiveSelf());
    EXPECT_EQ(mac->equips, 1);

    // The axe is a valid entry without a gun. The hand then has a current entry while
    // GetCurrentGun and GetCurrentIK are both null, so code that uses a hand must allow for null
    // even when something is held.
    hand.Equip("axe");
    EXPECT_FALSE(mac->GetSceneObject().ActiveSelf());
    EXPECT_EQ(hand.CurrentName(), "axe");
    EXPECT_EQ(hand.GetCurrentGun(), nullptr) << "the axe is no gun";
    EXPECT_EQ(hand.GetCurrentIK(), nullptr);

    // "Mac" differs from "mac" only in case, so no entry matches. The axe held until now is put
    // away all the same: a failed Equip empties the hand instead of keeping the old entry.
    hand.Equip("Mac");
    EXPECT_EQ(hand.currentEquipment, -1) << "names match exactly";
    for (const PlayerHand::Equipment& e : hand.equipments)
        EXPECT_FALSE(e.equipment->ActiveSelf()) << e.equipmentName;
    hand.Disequip(); // nothing held: nothing to do
    EXPECT_EQ(hand.currentEquipment, -1);
}

TEST_F(PlayerWeaponsTest, EachUpgradePutsTheNextGunIntoAlternateHandsAndSavesIt) {
    Build();
    // The rows follow a pattern: odd counts arm the left hand, even counts the right, and each gun
    // serves two counts in a row. The index in the log is (count - 1) / 2 in whole numbers, so
    // upgrade 4 gives 3 / 2 = 1, the mac, in the right hand.
    struct Case {
        int upgradeCount;
        const char* gun;
        bool left;
        const char* log;
    };
    const Case cases[] = {
        {1, "pistol", true, "Selected: pistol idx: 0 upgCount: 1"},
        {2, "pistol", false, "Selected: pistol idx: 0 upgCount: 2"},
        {3, "mac", true, "Selected: mac idx: 1 upgCount: 3"},
        {4, "mac", false, "Selected: mac idx: 1 upgCount: 4"},
        {5, "scorpion", true, "Selected: scorpion idx: 2 upgCount: 5"},
        {6, "scorpion", false, "Selected: scorpion idx: 2 upgCount: 6"},
    };
    // What each hand held before the current row. At upgrade 3 the left pistol must be put away
    // while the right hand still holds its own pistol. Both start empty, which equals the
    // CurrentName of a hand that holds nothing.
    std::string previous[2]; // left, right
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "upgrade " << c.upgradeCount);
        LogCapture log;
        pc->UpgradeWeapon(c.upgradeCount);
        PlayerHand& hand = c.left ? *leftHand : *rightHand;
        PlayerHand& other = c.left ? *rightHand : *leftHand;
        const std::string& otherWas = previous[c.left ? 1 : 0];
        const std::string& handWas = previous[c.left ? 0 : 1];
        EXPECT_EQ(hand.CurrentName(), c.gun);
        EXPECT_TRUE(Gun(hand, c.gun)->GetSceneObject().ActiveSelf());
        // The count stays at 1 in every row because each hand has its own copy of a gun and no row
        // gives a hand the same gun twice.
        EXPECT_EQ(Gun(hand, c.gun)->equips, 1);
        if (!handWas.empty()) {
            EXPECT_FALSE(Gun(hand, handWas.c_str())->GetSceneObject().ActiveSelf())
                << "put away: " << handWas;
        }
        EXPECT_EQ(other.CurrentName(), otherWas) << "the other hand keeps its gun";
        EXPECT_EQ(c.left ? pc->leftWeapon : pc->rightWeapon, c.gun);
        EXPECT_EQ(Prefs::GetString(c.left ? "left_gun" : "right_gun"), c.gun);
        // The capture is made anew for each row, so this counts the messages of one upgrade. It is
        // an assertion because the next checks index the first entry.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Info);
        EXPECT_EQ(log.Entries()[0].message, c.log);
        previous[c.left ? 0 : 1] = c.gun;
    }
}

TEST_F(PlayerWeaponsTest, AnUpgradeOutsideTheSixGunsIsReportedAndChangesNothing) {
    Build();
    // A gun is put in hand and saved first. Starting unarmed would not show whether a refused
    // count clears the hand or overwrites the saved name.
    pc->UpgradeWeapon(1);
    // 0 and 7 are the nearest counts outside the valid 1 to 6; -1 and 100 lie further off on
    // either side.
    for (int count : {0, 7, -1, 100}) {
        SCOPED_TRACE(testing::Message() << "upgrade " << count);
        LogCapture log;
        pc->UpgradeWeapon(count);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(log.Count(LogLevel::Info), 0);
        EXPECT_EQ(leftHand->CurrentName(), "pistol");
        EXPECT_EQ(rightHand->CurrentName(), "");
        EXPECT_EQ(Prefs::GetString("left_gun"), "pistol");
        // The key must be missing altogether. Reading it as a string could not tell a key never
        // written from one written as empty.
        EXPECT_FALSE(Prefs::HasKey("right_gun"));
    }
}

TEST_F(PlayerWeaponsTest, SavedGunsAreInHandOnTheNextStart) {
    Build();
    pc->UpgradeWeapon(1);
    pc->UpgradeWeapon(4);
    // The store is reopened before the new player is built, since the saved names are taken up
    // while it starts. The guns found afterwards can then only have come from the store, not from
    // the old hands.
    ReopenStore(); // the next application run
    NewEngine();
    Build();
    EXPECT_EQ(pc->leftWeapon, "pistol");
    EXPECT_EQ(pc->rightWeapon, "mac");
    EXPECT_EQ(leftHand->CurrentName(), "pistol");
    EXPECT_EQ(rightHand->CurrentName(), "mac");
    EXPECT_TRUE(Gun(*rightHand, "mac")->GetSceneObject().ActiveSelf());
}

TEST_F(PlayerWeaponsTest, ASavedNameNoHandHasLeavesThatHandEmpty) {
    // The names are written before Build, which is when the player reads them. The unknown left
    // name must not keep the right hand from getting its scorpion, and it is passed over without
    // an error.
    Prefs::SetString("left_gun", "laser");
    Prefs::SetString("right_gun", "scorpion");
    LogCapture log;
    Build();
    EXPECT_EQ(leftHand->currentEquipment, -1);
    EXPECT_EQ(rightHand->CurrentName(), "scorpion");
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// --- pivots ------------------------------------------------------------------------------------------

TEST_F(PlayerWeaponsTest, GunsRestInTheIdlePoseAndMoveToTheAimPoseWhileEnemiesAreInRange) {
    Prefs::SetString("left_gun", "pistol");
    Build();
    Transform& holder = *leftPivot->gun;
    EXPECT_EQ(holder.Parent(), leftPivot->idlePos.Get()) << "start puts the holder in its idle pose";
    EXPECT_TRUE(Near(holder.LocalPosition(), Vector3::Zero()));

    Transform& enemy = AddEnemy({0, 0, 6});
    // One physics step switches the mode and gives the holder its new parent, but the holder keeps
    // its place in the world, so its local position is still the gap between the two poses. Only
    // the frames that follow bring that gap to zero, so the pose cannot be checked right after the
    // step.
    Enter(enemy);
    RunPhysicsSteps(1);
    EXPECT_TRUE(pc->aimMode);
    EXPECT_EQ(holder.Parent(), leftPivot->aimPos.Get());
    EXPECT_GT(holder.LocalPosition().Magnitude(), 0.05f) << "it travels there, keeping its place at first";
    Frames(30);
    EXPECT_TRUE(Near(holder.LocalPosition(), Vector3::Zero(), 1e-4f));
    EXPECT_LT(Quaternion::Angle(holder.LocalRotation(), Quaternion::Identity()), 0.1f);
    // The right hand is empty here, so its pivot follows the character's aim mode and not whether
    // its own hand has a gun.
    EXPECT_EQ(rightPivot->gun->Parent(), rightPivot->aimPos.Get()) << "both pivots aim together";

    pc->OnEnemyExited(enemy);
    // Leaving the list changes nothing by itself: the mode is worked out again in the next physics
    // step.
    RunPhysicsSteps(1);
    EXPECT_FALSE(pc->aimMode);
    EXPECT_EQ(holder.Parent(), leftPivot->idlePos.Get());
    Frames(30);
    EXPECT_TRUE(Near(holder.Position(), leftPivot->idlePos->Position(), 1e-4f));
}

TEST_F(PlayerWeaponsTest, AnUnarmedCharacterNeitherAimsNorTurns) {
    Build();
    // The enemy stands at the side, a quarter turn from the starting direction, so even a small
    // turn toward it would show in the forward vector.
    Enter(AddEnemy({3, 0, 0}));
    Settle();
    EXPECT_FALSE(pc->aimMode);
    EXPECT_EQ(leftPivot->gun->Parent(), leftPivot->idlePos.Get());
    EXPECT_TRUE(Near(Forward(), {0, 0, 1}, 1e-4f));
}

// --- targets -----------------------------------------------------------------------------------------

TEST_F(PlayerWeaponsTest, TargetsAreTheNearestAndTheOneItDisplacedOrElseTheFirstMet) {
    // Squared distances 1, 9 and 4 in list order: the second target is the one at 9, which the
    // nearest one displaced, not the one at 4 that came later.
    Prefs::SetString("left_gun", "pistol");
    Prefs::SetString("right_gun", "pistol");
    Build();
    // The nearest enemy also stands to the left of the displaced one, x -0.6 against 1.8, so
    // giving it to the left gun crosses no lines and the sides need no swap.
    Transform& nearest = AddEnemy({-0.6f, 0, 0.8f});
    Transform& displaced = AddEnemy({1.8f, 0, 2.4f});
    Transform& later = AddEnemy({2, 0, 0});
    Enter(nearest);
    Enter(displaced);
    Enter(later);
    Settle();
    EXPECT_LT(AimError(*leftPivot, nearest), 1.0f);
    EXPECT_LT(AimError(*rightPivot, displaced), 1.0f);
    // Seen from the origin, the displaced enemy lies about 37 degrees to the right and the later
    // one 90. The gap of about 53 degrees makes 20 a wide enough margin to tell which was chosen.
    EXPECT_GT(AimError(*rightPivot, later), 20.0f);
    EXPECT_NEAR(lookIK->Position().y - Position().y, 1.3f, 1e-3f) << "the head looks at chest height";
}

TEST_F(PlayerWeaponsTest, GunsNeverCrossWhateverTheOrderOfArrival) {
    // The nearer enemy stands to the right of the farther one: the left gun takes the farther.
    for (bool nearerFirst : {true, false}) {
        SCOPED_TRACE(nearerFirst ? "nearer listed first" : "farther listed first");
        // Each round gets a new engine, so the facing and the enemy list of the first round cannot
        // influence the second.
        NewEngine();
        Prefs::SetString("left_gun", "pistol");
        Prefs::SetString("right_gun", "mac");
        Build();
        // The squared distances are 2 and 13. Giving the nearest enemy to the left gun would send
        // that gun to the right and the other to the left, so the sides go by where the targets
        // stand.
        Transform& nearer = AddEnemy({1, 0, 1});
        Transform& farther = AddEnemy({-2, 0, 3});
        Enter(nearerFirst ? nearer : farther);
        Enter(nearerFirst ? farther : nearer);
        Settle();
        EXPECT_LT(AimError(*leftPivot, farther), 1.0f);
        EXPECT_LT(AimError(*rightPivot, nearer), 1.0f);
        // The body faces between them.
        const Vector3 between = (Flat(farther.Position() - leftPivot->GetTransform().Position()) +
                                 Flat(nearer.Position() - rightPivot->GetTransform().Position())) /
                                2;
        // The mean is of whole vectors and not of unit directions, so the farther enemy weighs
        // more. Leaving out the pivots' offsets, (-2, 0, 3) and (1, 0, 1) average to (-0.5, 0, 2),
        // a little left of straight ahead.
        EXPECT_LT(Vector3::Angle(Forward(), between), 1.0f);
        EXPECT_GT(Gun(*leftHand, "pistol")->fires, 0);
        EXPECT_GT(Gun(*rightHand, "mac")->fires, 0);
    }
}

TEST_F(PlayerWeaponsTest, WithOnlyTheLeftGunBothPivotsTakeTheNearestAndTheLeftFires) {
    Build();
    pc->UpgradeWeapon(1);
    Transform& nearest = AddEnemy({2, 0, 1});
    Transform& other = AddEnemy({-3, 0, 3});
    // The farther enemy, at squared distance 18 against 5, is entered first and stands on the
    // left. Neither its place in the list nor its side may win it the left gun while the right
    // hand is empty.
    Enter(other);
    Enter(nearest);
    Settle();
    EXPECT_TRUE(pc->aimMode);
    EXPECT_LT(AimError(*leftPivot, nearest), 1.0f);
    EXPECT_LT(AimError(*rightPivot, nearest), 1.0f);
    EXPECT_LT(Vector3::Angle(Forward(), Flat(nearest.Position() - Position())), 10.0f);
    // Settle runs 100 steps and there are 100 requests, so firing begins in the first step and
    // does not wait for the pivot to finish turning.
    EXPECT_EQ(Gun(*leftHand, "pistol")->fires, 100) << "asked once per step; the gun keeps its own pace";
}

TEST_F(PlayerWeaponsTest, AnEnemyListedTwiceNeedsTwoExits) {
    Prefs::SetString("left_gun", "pistol");
    Build();
    Transform& enemy = AddEnemy({0, 0, 4});
    Enter(enemy);
    Enter(enemy);
    // An exit removes one entry and not every entry of that enemy. One is left after this call,
    // which is enough to keep the character aiming.
    pc->OnEnemyExited(enemy);
    RunPhysicsSteps(1);
    EXPECT_TRUE(pc->aimMode);
    pc->OnEnemyExited(enemy);
    RunPhysicsSteps(1);
    EXPECT_FALSE(pc->aimMode);
    pc->OnEnemyExited(enemy); // not listed: nothing
    EXPECT_TRUE(pc->enemies.empty());
}

TEST_F(PlayerWeaponsTest, AnEnemyDestroyedWithoutLeavingIsNoLongerAimedAt) {
    Prefs::SetString("left_gun", "pistol");
    Build();
    Transform& enemy = AddEnemy({0, 0, 4});
    Enter(enemy);
    RunPhysicsSteps(1);
    ASSERT_TRUE(pc->aimMode);
    // No exit is reported for this enemy. The next physics step has to drop the dead entry from
    // the list itself, or the character would go on aiming at an object that no longer exists.
    Destroy(&enemy.GetSceneObject());
    Frame();
    RunPhysicsSteps(1);
    EXPECT_FALSE(pc->aimMode);
    EXPECT_TRUE(pc->enemies.empty());
}

// --- hands on the grips -----------------------------------------------------------------------------

TEST_F(PlayerWeaponsTest, AHandHoldingAGunGripsItAndAnEmptyHandHangs) {
    Prefs::SetString("left_gun", "pistol");
    Build();
    Frames(3);
    const Transform& grip = *Gun(*leftHand, "pistol")->ikPosition;
    EXPECT_TRUE(Near(HandBone(true).Position(), grip.Position(), 0.02f));
    EXPECT_TRUE(Near(HandBone(false).Position(), RestHand(false), 0.02f)) << "no gun in the right hand";

    // Upgrade 2 puts a pistol into the right hand, so the bone that hung at its rest place a
    // moment ago must now reach that gun's grip.
    pc->UpgradeWeapon(2);
    Frames(2);
    EXPECT_TRUE(Near(HandBone(false).Position(), Gun(*rightHand, "pistol")->ikPosition->Position(), 0.02f));
    pc->TreeBuilding({0, 0, 3}); // the axe is no gun: both hands let go
    Frames(2);
    EXPECT_TRUE(Near(HandBone(true).Position(), RestHand(true), 0.02f));
    EXPECT_TRUE(Near(HandBone(false).Position(), RestHand(false), 0.02f));
}

TEST_F(PlayerWeaponsTest, AfterDeathTheGunsStopFiringAndTheHandsLetGo) {
    Prefs::SetString("left_gun", "pistol");
    Build();
    Enter(AddEnemy({0, 0, 4}));
    RunPhysicsSteps(5);
    CountingGun* pistol = Gun(*leftHand, "pistol");
    // The count must be above zero before death, or finding it unchanged afterwards would prove
    // nothing. For the same reason the hand must first be clearly off its rest place, by more than
    // the 0.02 allowed later.
    const int fired = pistol->fires;
    ASSERT_GT(fired, 0);
    ASSERT_FALSE(Near(HandBone(true).Position(), RestHand(true), 0.05f));
    pc->Damage(100);
    // The enemy is still in range during these steps, so only the death can be what stops the
    // firing.
    RunPhysicsSteps(10);
    EXPECT_EQ(pistol->fires, fired);
    EXPECT_TRUE(Near(HandBone(true).Position(), RestHand(true), 0.02f)) << "the hand follows the clip again";
}

} // namespace
