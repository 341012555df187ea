// Enemies and spawners on the small island: spawn timing and places, damage and death, the chase.
#include "tests/game/waves/WaveScene.h"

namespace wavestest {
namespace {

class EnemyTest : public WaveScene {
protected:
    // Searches the scene rather than the spawn parent, since the money is not among the enemies.
    // Pieces already marked as destroyed are left out.
    std::vector<SceneObject*> Money() const {
        std::vector<SceneObject*> found;
        for (CompoundBase* piece : FindAll<CompoundBase>())
            if (!piece->GetSceneObject().IsDestroyed()) found.push_back(&piece->GetSceneObject());
        return found;
    }
};

TEST_F(EnemyTest, DamageKillsOnceAtZeroOrBelow) {
    // An enemy starts with 100 health, so four hits of 25 kill it. Hits after death are ignored:
    // the fifth leaves 0 rather than -25, and the second 150 leaves -50 rather than -200.
    struct Case {
        const char* name;
        std::vector<float> hits; // all in one physics step
        float health;            // left on the enemy
        bool dies;
    };
    const Case cases[] = {
        {"three hits leave it standing", {25, 25, 25}, 25, false},
        {"the fourth hit kills", {25, 25, 25, 25}, 0, true},
        {"a fifth in the same step changes nothing", {25, 25, 25, 25, 25}, 0, true},
        {"exactly zero kills", {60, 40}, 0, true},
        {"overkill is one death", {150, 150}, -50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new engine. The spawner list is emptied because BuildWaves
        // appends to it and the old entries belong to the previous scene.
        NewEngine();
        spawners.clear();
        store->SetInt("tutorial", 1);
        // Two enemies in the wave, so that one death does not end it and the texts still read 1/2.
        BuildWaves({{{2}}, {{1}}});
        StartWave();
        Seconds(0.2f);
        ASSERT_EQ(spawnParent->ChildCount(), 2u);
        Enemy* enemy = Alive().front();
        // The reference tells after the next frame whether the object is gone; the plain enemy
        // pointer is used only before that frame.
        Ref<SceneObject> object = &enemy->GetSceneObject();
        const Vector3 at = enemy->GetTransform().Position();
        for (float hit : c.hits)
            enemy->DealDamage(hit);
        // No frame has run since the hits, so the count, the texts, the money and the effect must
        // all have changed inside DealDamage.
        EXPECT_FLOAT_EQ(enemy->health, c.health);
        const size_t alive = c.dies ? 1u : 2u;
        EXPECT_EQ(spawnParent->ChildCount(), alive);
        EXPECT_EQ(counterText->text, std::to_string(alive) + "/2");
        EXPECT_EQ(waveText->text, "SURVIVE THE WAVE\n" + std::to_string(alive) + "/2");
        const std::vector<SceneObject*> money = Money();
        ASSERT_EQ(money.size(), c.dies ? 1u : 0u);
        ParticleSystem& burst = *particles->particless[Enemy::DEATH_EFFECT].particles[0].Get();
        EXPECT_EQ(burst.IsPlaying(), c.dies);
        if (c.dies) {
            EXPECT_TRUE(
                testing_support::Near(money.front()->GetTransform().Position(), at + Vector3::Up(), 1e-4f));
            EXPECT_TRUE(testing_support::Near(burst.GetTransform().Position(), at + Vector3::Up(), 1e-4f));
            EXPECT_TRUE(
                testing_support::Near(enemy->GetTransform().Position(), at, 1e-4f)); // detached in place
            EXPECT_GT(money.front()->GetComponent<Rigidbody>()->Velocity().y, 2.9f); // the kick
        }
        Frame();
        // A dead enemy is still there during the checks above and disappears with this frame.
        EXPECT_EQ(static_cast<bool>(object), !c.dies);
    }
}

TEST_F(EnemyTest, ASpawnerOfFivePlacesOneEveryTenthOfASecond) {
    // The first spawner has nothing to place and the second has five, so each new child comes from
    // one spawner.
    BuildWaves({{{0, 5}}});
    StartWave();
    // The start frame ran a few steps past the moment the timer fired; count from there.
    std::vector<size_t> counts;
    // Seven samples for five enemies: the last two repeat the count of five and show that the
    // spawner stops.
    for (int i = 0; i < 7; ++i) {
        counts.push_back(spawnParent->ChildCount());
        Seconds(0.1f);
    }
    EXPECT_EQ(counts, (std::vector<size_t>{1, 2, 3, 4, 5, 5, 5}));
}

TEST_F(EnemyTest, SpawnedInsideTheDiscWithTheSpawnPointsRotation) {
    for (float radius : {0.0f, 2.0f}) {
        SCOPED_TRACE(radius);
        NewEngine();
        spawners.clear();
        store->SetInt("tutorial", 1);
        BuildWaves({{{0, 6}}}, 3, radius);
        // Without the navigation surface the agents have nothing to walk on, so their positions
        // still show where they were placed.
        island->navSurface.Get()->GetSceneObject().SetActive(false); // stand still where placed
        StartWave();
        Seconds(0.6f);
        ASSERT_EQ(spawnParent->ChildCount(), 6u);
        for (Enemy* e : Alive()) {
            const Vector3 offset = e->GetTransform().Position() - SPAWN_AT[1];
            if (radius == 0) {
                EXPECT_TRUE(testing_support::Near(offset, Vector3::Zero(), 1e-4f));
            }
            EXPECT_LE(offset.Magnitude(), radius + 1e-4f);
            EXPECT_NEAR(offset.y, 0, 1e-4f);
            // The spawn points are turned by 180 degrees about the vertical, so an enemy with
            // their rotation faces back along -z.
            EXPECT_NEAR(Vector3::Angle(e->GetTransform().Forward(), Vector3::Back()), 0, 0.5f);
        }
    }
}

TEST_F(EnemyTest, ChasesTheCharacterStandsAtItAndRunsWhenTheContactEnds) {
    // With radius 0 the single enemy starts exactly at the middle spawn point, straight ahead of
    // the character.
    BuildWaves({{{0, 1}}}, 3, 0);
    StartWave();
    Enemy* enemy = Alive().front();
    const Vector3 start = enemy->GetTransform().Position();
    Seconds(1.0f);
    EXPECT_LT((enemy->GetTransform().Position() - Position()).Magnitude(),
              (start - Position()).Magnitude() - 2); // on its way
    EXPECT_TRUE(enemy->anim()->GetBool("Run"));

    // Walk into it so the bodies touch.
    Seconds(2.0f);
    Down();
    MoveFinger(PRESS + Vector2{0, FULL});
    // Holds the frame of the contact, with zero meaning none yet. Standing is recognised by the
    // agent's speed being 0, so the test needs no exact time.
    int touching = 0;
    for (int f = 0; f < 200 && !touching; ++f) {
        Frame();
        if (enemy->agent()->speed == 0) touching = f;
    }
    ASSERT_TRUE(touching) << "the enemy never stood at the character";
    EXPECT_FALSE(enemy->anim()->GetBool("Run"));
    EXPECT_EQ(enemy->agent()->avoidancePriority, 0);

    // Run away: the contact ends and the chase resumes at full speed.
    MoveFinger(PRESS - Vector2{0, FULL});
    // Waits for the speed to leave zero, up to 100 frames, because the moment the bodies part
    // depends on the physics.
    for (int f = 0; f < 100 && enemy->agent()->speed == 0; ++f)
        Frame();
    // This is the speed the enemy template gives its agent, so standing must not have lost it.
    EXPECT_FLOAT_EQ(enemy->agent()->speed, 3.5f);
    EXPECT_TRUE(enemy->anim()->GetBool("Run"));
    EXPECT_EQ(enemy->agent()->avoidancePriority, Enemy::CHASE_PRIORITY);
}

TEST_F(EnemyTest, EachSwingTakesFiveAndADeadEnemyHurtsNobody) {
    BuildWaves({{{1}}});
    StartWave();
    Enemy* enemy = Alive().front();
    const float before = pc->health;
    // Called directly in place of the attack clip's event, which makes each swing exact and
    // independent of the animation.
    enemy->DamagePlayer();
    EXPECT_FLOAT_EQ(pc->health, before - Enemy::DAMAGE);
    enemy->DealDamage(100);
    // The dead enemy's object still exists, as no frame has run since the kill. A swing already
    // under way could arrive like this and must take no health.
    enemy->DamagePlayer();
    EXPECT_FLOAT_EQ(pc->health, before - Enemy::DAMAGE);
}

} // namespace
} // namespace wavestest
