// Auto-fire with real guns, pooled bullets and the enemy detector: the character stands on the ground,
// enemies are kinematic capsules, and the physics steps decide what touches what.
#include "tests/game/player/PlayerScene.h"

#include "game/player/BulletGeneral.h"
#include "game/player/EnemyDetector.h"
#include "game/player/GunGeneral.h"
#include "game/player/GunScriptable.h"
#include "game/services/PoolManager.h"
#include "game/waves/Enemy.h"
#include "platform/core/Objects.h"
#include "platform/core/Time.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/TrailRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace player_scene;

// A test sets up its gun data first if it needs other values, then calls BuildArmed, and after
// that adds enemies or bullets. Until BuildArmed has run, the references to the guns, detector and
// pool are empty.
class FiringTest : public PlayerScene {
protected:
    Ref<PoolManager> pools;
    Ref<Transform> stock;
    Ref<EnemyDetector> detector;
    Ref<GunGeneral> leftGun, rightGun;
    // These exist before the scene does, so a test can change a cooldown ahead of BuildArmed. The
    // guns share the same objects, and a test can read values such as the bullet speed back from
    // them.
    std::shared_ptr<GunScriptable> leftData = std::make_shared<GunScriptable>();
    std::shared_ptr<GunScriptable> rightData = std::make_shared<GunScriptable>();

    // The character with a real pistol in each hand (or only the left), a detector of radius 8, and a
    // bullet pool authored with one bullet. Plays the first frame.
    void BuildArmed(bool bothHands = true) {
        // The equipped guns are named in the preferences before the player is built. With one hand
        // the right entry is not written, and the right gun stays inactive.
        Prefs::SetString(PlayerController::LEFT_GUN, "pistol");
        if (bothHands) Prefs::SetString(PlayerController::RIGHT_GUN, "pistol");
        content::NameLayers();
        Scene& scene = engine->GetScene();
        scene.BeginBatch();
        data = SceneObject::Create("DataManager")->AddComponent<OrvoTemplate::DataManager>();
        level = SceneObject::Create("LevelManager")->AddComponent<OrvoTemplate::LevelManager>();
        SceneObject* ground = SceneObject::Create("Ground");
        ground->SetLayer(content::GROUND_LAYER);
        // The box is 1 thick and centred at -0.5, so its top is at height 0, where the character
        // and the enemies stand.
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
        BuildPlayer(Vector3::Zero());
        level->pc = pc;
        leftGun = RealPistol(*leftHand, *leftPivot, leftData);
        // Made even when the right hand is to stay empty, so a test can check that this gun is
        // never switched on.
        rightGun = RealPistol(*rightHand, *rightPivot, rightData);

        // As a child of the character the sensor moves with it. Being a trigger, it reports
        // overlaps without pushing anything away.
        SceneObject* sensor = SceneObject::Create("EnemyDetector", &pc->GetTransform());
        sensor->SetLayer(content::PLAYER_LAYER);
        auto* sphere = sensor->AddComponent<SphereCollider>();
        sphere->SetRadius(8);
        sphere->SetTrigger(true);
        detector = sensor->AddComponent<EnemyDetector>();
        pc->enemyDetector = detector;

        SceneObject* poolObject = SceneObject::Create("PoolManager");
        pools = poolObject->AddComponent<PoolManager>();
        SceneObject* stockObject = SceneObject::Create("Bullets", &poolObject->GetTransform());
        stock = &stockObject->GetTransform();
        // A single bullet serves as the master. Two guns firing together need more than that, so
        // the pool is forced to grow in these tests.
        AddBullet(*stock);
        PoolManager::Pool pool;
        pool.poolParent = stock;
        pools->pools.push_back(pool);
        scene.EndBatch();
        Frame();
    }

    static void AddBullet(Transform& parent) {
        SceneObject* bullet = SceneObject::Create("Bullet", &parent);
        auto* rb = bullet->AddComponent<Rigidbody>();
        // Without gravity a bullet keeps its height and flies straight, and as a trigger it
        // reports the enemy it touches instead of bouncing off.
        rb->SetUseGravity(false);
        auto* sphere = bullet->AddComponent<SphereCollider>();
        sphere->SetRadius(0.1f);
        sphere->SetTrigger(true);
        bullet->AddComponent<TrailRenderer>();
        bullet->AddComponent<BulletGeneral>();
        bullet->SetActive(false);
    }

    // Replaces the hand's "pistol" entry with a gun that fires for real, its muzzle ahead of the grip.
    static GunGeneral* RealPistol(PlayerHand& hand, GunPivot& pivot, std::shared_ptr<GunScriptable> data) {
        SceneObject* object = SceneObject::Create("RealPistol", pivot.gun.Get());
        auto* gun = object->AddComponent<GunGeneral>();
        gun->gunProperties = std::move(data);
        gun->ikPosition = &SceneObject::Create("Grip", &object->GetTransform())->GetTransform();
        Transform& muzzle = SceneObject::Create("Muzzle", &object->GetTransform())->GetTransform();
        muzzle.SetLocalPosition({0, 0, 0.4f});
        gun->firePoint = &muzzle;
        object->SetActive(false);
        for (PlayerHand::Equipment& e : hand.equipments)
            if (e.equipmentName == "pistol") e.equipment = object;
        return gun;
    }

    // The body is kinematic, so neither gravity nor a hit moves it and it changes place just when
    // a test sets its position. The capsule is raised by half its height to stand on the ground,
    // which puts it in the path of bullets flying at height 1.
    Enemy& AddTarget(Vector3 at) {
        SceneObject* object = SceneObject::Create("Enemy");
        object->tag = "Enemy";
        object->SetLayer(content::ENEMY_LAYER);
        object->GetTransform().SetPosition(at);
        object->AddComponent<Rigidbody>()->SetKinematic(true);
        auto* capsule = object->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.45f);
        capsule->SetHeight(1.8f);
        capsule->SetCenter({0, 0.9f, 0});
        return *object->AddComponent<Enemy>();
    }

    // Every bullet the pool owns: stock (master included) and in use.
    size_t BulletCount() const {
        // A bullet moves between these two parents and is under one of them at a time, so the sum
        // changes when the pool makes a bullet, not when one is fired or returned.
        return stock->ChildCount() + pools->pools[0].activePoolParent->ChildCount();
    }
    std::vector<BulletGeneral*> FlyingBullets() const {
        std::vector<BulletGeneral*> flying;
        for (BulletGeneral* b : FindAll<BulletGeneral>())
            if (b->GetSceneObject().ActiveInHierarchy()) flying.push_back(b);
        return flying;
    }
    BulletGeneral& TakeBullet(Vector3 at, Vector3 forward, float speed) {
        Transform* t = pools->GetObjFromPool(0);
        // The pose comes before Initialize, which is given the speed alone, so the direction of
        // flight has to come from this rotation.
        t->SetPositionAndRotation(at, Quaternion::LookRotation(forward));
        auto* bullet = t->GetSceneObject().GetComponent<BulletGeneral>();
        bullet->Initialize(speed);
        return *bullet;
    }
};

// --- the detector --------------------------------------------------------------------------------------

TEST_F(FiringTest, TheDetectorListsEnemiesThatWalkIntoRangeAndDropsThemWhenTheyLeave) {
    BuildArmed();
    Enemy& enemy = AddTarget({0, 0, 15});
    SceneObject* crate = SceneObject::Create("Crate"); // no enemy: never listed
    crate->GetTransform().SetPosition({15, 0, 0});
    crate->AddComponent<Rigidbody>()->SetKinematic(true);
    crate->AddComponent<BoxCollider>();
    Frames(3);
    EXPECT_TRUE(pc->enemies.empty());

    // At 6 the enemy is inside the detector's radius of 8, at 15 well outside it. The crate moves
    // to about 4.2 units away, also in range, so its absence from the list is not a matter of
    // distance.
    enemy.GetTransform().SetPosition({0, 0, 6});
    crate->GetTransform().SetPosition({3, 0, 3});
    Frames(3);
    ASSERT_EQ(pc->enemies.size(), 1u);
    EXPECT_EQ(pc->enemies[0].Get(), &enemy.GetTransform());

    enemy.GetTransform().SetPosition({0, 0, 15});
    Frames(3);
    EXPECT_TRUE(pc->enemies.empty());
}

// A collider switched off ends its overlap unheard; switched on again it enters a second time.
TEST_F(FiringTest, AnEnemyThatEntersTwiceNeedsTwoExits) {
    BuildArmed();
    Enemy& enemy = AddTarget({0, 0, 6});
    Frames(3);
    ASSERT_EQ(pc->enemies.size(), 1u);
    auto* capsule = enemy.GetComponent<CapsuleCollider>();
    capsule->SetEnabled(false);
    Frames(2);
    capsule->SetEnabled(true);
    Frames(2);
    // The list keeps duplicates: no exit was reported when the collider went off, so the first
    // entry is still there when the second is added.
    EXPECT_EQ(pc->enemies.size(), 2u);

    enemy.GetTransform().SetPosition({0, 0, 15});
    Frames(3);
    ASSERT_EQ(pc->enemies.size(), 1u) << "one exit takes one entry";
    pc->OnEnemyExited(enemy.GetTransform()); // as its death does
    EXPECT_TRUE(pc->enemies.empty());
}

// --- guns ----------------------------------------------------------------------------------------------

TEST_F(FiringTest, OneEnemyInRangeDrawsFireFromBothGunsWithBulletsFromThePool) {
    BuildArmed();
    Enemy& enemy = AddTarget({0, 0, 6});
    // A last fire time of 0 means the gun has not fired yet. The loop stops in the frame of the
    // first volley, so the bullets are still in the air for the checks below, and gives up after
    // 30 frames.
    for (int i = 0; i < 30 && leftGun->lastFire == 0; ++i)
        Frame();
    EXPECT_GT(leftGun->lastFire, 0);
    EXPECT_EQ(rightGun->lastFire, leftGun->lastFire) << "same cooldown, same target: one volley";
    const std::vector<BulletGeneral*> flying = FlyingBullets();
    ASSERT_GE(flying.size(), 2u);
    for (BulletGeneral* bullet : flying) {
        EXPECT_EQ(bullet->GetTransform().Parent(), pools->pools[0].activePoolParent.Get());
        const Rigidbody* rb = bullet->GetComponent<Rigidbody>();
        EXPECT_NEAR(rb->Velocity().Magnitude(), leftData->bulletSpeed, 0.01f);
        // The guns sit in different hands and aim from the side, so just the forward part of the
        // velocity is checked, not an exact direction.
        EXPECT_GT(Vector3::Dot(rb->Velocity(), {0, 0, 1}), 0) << "shot toward the enemy";
        EXPECT_TRUE(bullet->GetComponent<TrailRenderer>()->emitting);
    }
    EXPECT_EQ(vibration->pulses, std::vector<HapticTypes>(2, HapticTypes::Selection)) << "one per shot";

    Frames(11); // the volley crosses the six units, before the next one
    EXPECT_TRUE(FlyingBullets().empty()) << "both bullets stopped at the enemy";
    EXPECT_EQ(enemy.health, 50) << "two hits of 25";
}

TEST_F(FiringTest, NoShotsWhileNoEnemyIsInRangeAndNoPulseWithVibrationOff) {
    BuildArmed();
    data->vibration = false;
    AddTarget({0, 0, 20});
    RunPhysicsSteps(50);
    EXPECT_EQ(leftGun->lastFire, 0);
    EXPECT_TRUE(FlyingBullets().empty());

    // A second enemy within range makes the guns fire for certain, which shows that the missing
    // pulses come from the setting and not from missing shots.
    AddTarget({0, 0, 6});
    RunPhysicsSteps(50);
    EXPECT_GT(leftGun->lastFire, 0);
    EXPECT_TRUE(vibration->pulses.empty());
}

// Each gun fires as soon as its own cooldown has passed, never sooner: the gaps between its shots lie
// just beyond its cooldown, whatever the other gun does.
TEST_F(FiringTest, EachGunKeepsItsOwnCooldown) {
    leftData->fireCooldown = 0.25f;
    rightData->fireCooldown = 0.1f;
    BuildArmed();
    AddTarget({0, 0, 6});
    std::vector<float> shots[2];
    for (int i = 0; i < 150; ++i) { // three seconds, one physics step per frame
        Frame();
        const float last[2] = {leftGun->lastFire, rightGun->lastFire};
        // A shot is noticed by a change of the last fire time, looked at once per frame, so one
        // shot is entered once however long the time stays the same.
        for (int g = 0; g < 2; ++g)
            if (last[g] > 0 && (shots[g].empty() || shots[g].back() != last[g])) shots[g].push_back(last[g]);
    }
    const float cooldowns[2] = {0.25f, 0.1f};
    for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE(g == 0 ? "left" : "right");
        ASSERT_GE(shots[g].size(), 2u);
        // For a cooldown of 0.25 s, three seconds leave room for 12 gaps and so for at most 13
        // shots.
        EXPECT_LE(shots[g].size(), static_cast<size_t>(3 / cooldowns[g]) + 1);
        for (size_t i = 1; i < shots[g].size(); ++i) {
            const float gap = shots[g][i] - shots[g][i - 1];
            EXPECT_GT(gap, cooldowns[g]);
            // A gun can act only at a step, so it may be late by one step at most; the last term
            // is slack for float rounding. With 0.25 s, which is 12.5 steps, the shot falls on the
            // thirteenth step, a gap of 0.26 s.
            EXPECT_LE(gap, cooldowns[g] + STEP + 1e-3f);
        }
    }
}

TEST_F(FiringTest, WithOnlyTheLeftGunOnlyItFires) {
    BuildArmed(false);
    AddTarget({0, 0, 6});
    RunPhysicsSteps(20);
    EXPECT_GT(leftGun->lastFire, 0);
    EXPECT_EQ(rightGun->lastFire, 0);
    EXPECT_FALSE(rightGun->GetSceneObject().ActiveSelf());
}

// --- bullets -------------------------------------------------------------------------------------------

TEST_F(FiringTest, ABulletThatHitsNothingFliesStraightAndReturnsFiveSecondsLater) {
    BuildArmed();
    // Far outside the detector's range and away from the character, so nothing is in the way of
    // the flight.
    const Vector3 start{20, 1, -20};
    BulletGeneral& bullet = TakeBullet(start, {1, 0, 0}, 10);
    const double fired = Time::Now();
    RunPhysicsSteps(50);
    // The tolerance of 0.3 units is the distance covered in 0.03 s at this speed, enough for the
    // clock and the physics to be a step apart.
    EXPECT_NEAR(bullet.GetTransform().Position().x, start.x + 10 * (Time::Now() - fired), 0.3);
    EXPECT_NEAR(bullet.GetTransform().Position().z, start.z, 0.01f);
    // The two loops bracket the timeout: still flying at 4.9 s, gone by 5.05 s.
    while (Time::Now() < fired + 4.9)
        Frame();
    EXPECT_TRUE(bullet.GetSceneObject().ActiveSelf());
    while (Time::Now() < fired + 5.05)
        Frame();
    EXPECT_FALSE(bullet.GetSceneObject().ActiveSelf());
    EXPECT_FALSE(bullet.GetComponent<TrailRenderer>()->emitting);
    Frame();
    EXPECT_EQ(bullet.GetTransform().Parent(), stock.Get()) << "back in stock after the pool's frame";
}

// The hit cancels the timeout: the same bullet fired again later lives its full five seconds.
TEST_F(FiringTest, ABulletThatHitsAnEnemyReturnsAtOnceAndItsTimeoutIsCancelled) {
    BuildArmed();
    AddTarget({20, 0, -15});
    BulletGeneral& bullet = TakeBullet({20, 1, -20}, {0, 0, 1}, 10);
    const double fired = Time::Now();
    while (bullet.GetSceneObject().ActiveSelf() && Time::Now() < fired + 2)
        Frame();
    EXPECT_FALSE(bullet.GetSceneObject().ActiveSelf());
    EXPECT_LT(Time::Now(), fired + 1) << "it stopped at the enemy, 4.5 units ahead";
    // It stopped short of the enemy's centre, so it did not pass through before being switched
    // off.
    EXPECT_LT(bullet.GetTransform().Position().z, -15);
    // The pool takes a spent bullet back into stock in a later frame, so one has to pass before it
    // can be handed out again.
    Frame();

    while (Time::Now() < fired + 3)
        Frame();
    BulletGeneral& again = TakeBullet({-20, 1, 20}, {0, 0, -1}, 1);
    EXPECT_EQ(&again, &bullet) << "the pool hands the same bullet out again";
    const double refired = Time::Now();
    // The first timeout would have fallen at 5 s after the first shot. At 5.5 s the second flight
    // is about 2.5 s old, so a bullet switched off by now could only have been ended by the old
    // timeout.
    while (Time::Now() < fired + 5.5)
        Frame();
    EXPECT_TRUE(bullet.GetSceneObject().ActiveSelf()) << "the first flight's timeout must not end this one";
    while (Time::Now() < refired + 5.05)
        Frame();
    EXPECT_FALSE(bullet.GetSceneObject().ActiveSelf());
}

TEST_F(FiringTest, ABulletHurtsOnlyTheFirstEnemyItTouches) {
    BuildArmed();
    Enemy& first = AddTarget({20, 0, -17});
    Enemy& behind = AddTarget({20, 0, -16.5f}); // overlapping capsules: both touched in one step
    BulletGeneral& bullet = TakeBullet({20, 1, -20}, {0, 0, 1}, 10);
    for (int i = 0; i < 60 && bullet.GetSceneObject().ActiveSelf(); ++i)
        Frame();
    EXPECT_FALSE(bullet.GetSceneObject().ActiveSelf());
    // The sum is checked because it does not matter which of the two takes the hit. Each starts
    // with 100, so one hit leaves 175 and two would leave 150.
    EXPECT_EQ(first.health + behind.health, 175) << "one hit of 25 between them";
}

TEST_F(FiringTest, LongFireReusesBulletsInsteadOfMakingNewOnes) {
    BuildArmed();
    AddTarget({0, 0, 6});
    while (Time::Now() < 6)
        Frame();
    // Six seconds are longer than the five a stray bullet lives, so by now even those have come
    // back once and the pool has reached its working size. Any growth in the next six seconds
    // would mean that returned bullets are not reused.
    const size_t settled = BulletCount();
    while (Time::Now() < 12)
        Frame();
    EXPECT_EQ(BulletCount(), settled);
    EXPECT_GT(settled, 1u);
}

} // namespace
