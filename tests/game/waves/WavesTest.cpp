// The waves played on a small island: resting on the pad, spawners, kills, the counters and the table.
#include "tests/game/waves/WaveScene.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <limits>
#include <map>

namespace wavestest {
namespace {

using Info = LevelContainer::LevelInfo;

class WavesTest : public WaveScene {
protected:
    // Kills every enemy placed so far, one a frame, each with four bullets' worth of damage.
    void KillOne() {
        // Takes only the first enemy still under the spawn parent, so each call lowers the count
        // by one. At least one must be there, because front() on an empty vector is undefined.
        Enemy* enemy = Alive().front();
        // Four hits of 25 add up to 100, the full health of an enemy from this scene's template in
        // the first cycle.
        for (int hit = 0; hit < 4; ++hit)
            enemy->DealDamage(25);
        Frame();
    }
};

TEST_F(WavesTest, TwelveOverThreeSpawnersCountDownToTheNextWave) {
    // Each inner list is one wave, with one amount per spawner: 4 + 4 + 4 = 12 enemies first, then
    // 2 + 3 = 5 with the third spawner idle.
    BuildWaves({{{4, 4, 4}}, {{2, 3}}});
    EXPECT_EQ(waveText->text, "START NEXT WAVE\n12/12");
    EXPECT_FALSE(CounterShown());
    EXPECT_TRUE(PadOn());

    StartWave();
    EXPECT_EQ(waveText->text, "SURVIVE THE WAVE\n12/12");
    EXPECT_EQ(counterText->text, "12/12");
    EXPECT_TRUE(CounterShown());
    EXPECT_FALSE(PadOn());
    EXPECT_TRUE(island->isWaveActive());
    // Long enough for all twelve to be placed and for the counter to fade in fully.
    Seconds(0.5f);
    ASSERT_EQ(spawnParent->ChildCount(), 12u);
    EXPECT_NEAR(CounterAlpha(), 1, 1e-3);

    KillOne();
    EXPECT_EQ(waveText->text, "SURVIVE THE WAVE\n11/12");
    EXPECT_EQ(counterText->text, "11/12");
    // Runs from 2 to 11, ten more kills after the first, which leaves exactly one enemy.
    for (int kill = 2; kill < 12; ++kill)
        KillOne();
    EXPECT_EQ(counterText->text, "1/12");
    EXPECT_EQ(Saved(), "-99"); // nothing saved while the wave runs

    KillOne();
    // The pad already offers the next wave's five, while the HUD counter still belongs to the
    // finished one.
    EXPECT_EQ(waveText->text, "START NEXT WAVE\n5/5");
    EXPECT_EQ(counterText->text, "0/12"); // fades out reading what the last kill left
    EXPECT_TRUE(PadOn());
    EXPECT_FALSE(island->isWaveActive());
    EXPECT_EQ(Saved(), "1");
    EXPECT_EQ(island->totalEnemies, 5);
    Seconds(0.6f);
    EXPECT_FALSE(CounterShown());
}

TEST_F(WavesTest, TheTableStartsOverAfterItsLastWave) {
    // Stored before the build, because the island loads its level then. Index 2 is the last row,
    // the wave of three.
    store->SetInt(LevelContainer::CURRENT_LEVEL, 2);
    BuildWaves({{{1}}, {{2}}, {{3}}});
    EXPECT_EQ(island->currentLevel, 2);
    EXPECT_EQ(waveText->text, "START NEXT WAVE\n3/3");
    StartWave();
    Seconds(0.3f);
    for (int kill = 0; kill < 3; ++kill)
        KillOne();
    // Index 3 would lie past the table of three, so it wraps to 0, and the wrapped value is what
    // gets saved.
    EXPECT_EQ(island->currentLevel, 0);
    EXPECT_EQ(Saved(), "0");
    EXPECT_EQ(waveText->text, "START NEXT WAVE\n1/1");
}

// The wave number counts every cleared wave, round the table and across a restart of the scene.
TEST_F(WavesTest, TheWaveNumberCountsEveryClearedWaveAndSurvivesARestart) {
    BuildWaves({{{1}}, {{2}}});
    EXPECT_EQ(hudWaveText->text, "WAVE 1");
    EXPECT_EQ(padWaveText->text, "WAVE 1");
    // Three clears on a table of two take the index through 0, 1, 0 and end it on 1, while the
    // cleared count climbs to 3 and the label, one ahead of it, to 4.
    for (int wave = 1; wave <= 3; ++wave) {
        StartWave();
        Seconds(0.3f);
        while (!Alive().empty())
            KillOne();
    }
    EXPECT_EQ(hudWaveText->text, "WAVE 4");
    EXPECT_EQ(padWaveText->text, "WAVE 4");
    EXPECT_EQ(store->GetInt(LevelContainer::WAVES_CLEARED, -99), 3);
    EXPECT_EQ(Saved(), "1"); // the table's index stays what it was

    // The new engine brings a fresh scene, but the store keeps its values, which is what stands
    // for the restart.
    NewEngine();
    // These refer to objects of the previous engine, and BuildWaves would append the new ones
    // behind them.
    spawners.clear();
    BuildWaves({{{1}}, {{2}}});
    EXPECT_EQ(island->currentLevel, 1);
    EXPECT_EQ(hudWaveText->text, "WAVE 4");
    EXPECT_EQ(padWaveText->text, "WAVE 4");
}

TEST_F(WavesTest, AWaveCountMissingOrBelowTheTableIndexCountsFromTheIndex) {
    struct Case {
        int saved; // -1: not saved
        const char* shown;
        int warnings;
    };
    // The label is the cleared count plus one: 25 gives WAVE 26. With the index at 2, at least two
    // waves must have been cleared, so 0 and -7 are replaced by 2, give WAVE 3 and warn. A missing
    // count gives the same label silently.
    for (const Case& c :
         {Case{-1, "WAVE 3", 0}, Case{0, "WAVE 3", 1}, Case{-7, "WAVE 3", 1}, Case{25, "WAVE 26", 0}}) {
        SCOPED_TRACE(c.saved);
        NewEngine();
        spawners.clear();
        store->SetInt("tutorial", 1);
        store->SetInt(LevelContainer::CURRENT_LEVEL, 2);
        // Values outlive NewEngine, so the key is removed explicitly instead of trusting it to be
        // absent.
        if (c.saved == -1)
            store->DeleteKey(LevelContainer::WAVES_CLEARED);
        else
            store->SetInt(LevelContainer::WAVES_CLEARED, c.saved);
        // Opened before the build, since the warnings are logged while the level loads.
        LogCapture log;
        BuildWaves({{{1}}, {{2}}, {{3}}});
        EXPECT_EQ(hudWaveText->text, c.shown);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warnings);
    }
}

// Each spawner places the kinds the wave names, and every time round the table the counts and the
// enemies' numbers grow by the factors per cycle.
TEST_F(WavesTest, AWaveBringsItsKindsPerSpawnerAndEachTimeRoundTheyGrowTougher) {
    // One enemy of the scene's own kind comes from spawner 0 and two runners from spawner 1. With
    // a single row in the table, each cleared wave begins a new cycle.
    BuildWaves({Info{{1, 0, 0}, {{RUNNER_TEMPLATE, {0, 2, 0}}}}});
    // Count and health double per cycle, speed grows by 1.5 and damage by 3. Setting this after
    // the build still works for the first wave, where each factor is raised to the power zero.
    island->perCycle = {2, 1.5f, 3, 2};
    struct Seen {
        int spawner;
        float health, speed, damage;
        bool operator==(const Seen&) const = default;
    };
    // Each enemy where it first shows, the frame it is placed.
    std::map<Enemy*, Seen> firstSeen;
    const auto watch = [&](float seconds) {
        for (int f = 0; f < static_cast<int>(seconds / STEP); ++f) {
            // Looks before stepping the frame, so an enemy is recorded next to its spawn point
            // before it walks off. The 1.5 covers the spawn radius of 1 and stays below half the
            // 5-unit gap, so only one spawner can match.
            for (Enemy* e : Alive())
                for (int j = 0; j < 3 && !firstSeen.count(e); ++j)
                    if ((e->GetTransform().Position() - SPAWN_AT[j]).Magnitude() < 1.5f)
                        firstSeen[e] = {j, e->health, e->agent()->speed, e->damage};
            Frame();
        }
        std::vector<Seen> all;
        for (const auto& [enemy, s] : firstSeen)
            all.push_back(s);
        // The map is ordered by pointer, which differs from run to run. Sorting by spawner and
        // then health gives a fixed order to compare with the expected list.
        std::sort(all.begin(), all.end(), [](const Seen& a, const Seen& b) {
            return a.spawner != b.spawner ? a.spawner < b.spawner : a.health < b.health;
        });
        return all;
    };
    const float d = Enemy::DAMAGE;
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        const float g = static_cast<float>(1 << cycle);               // 2 per cycle
        const float s = cycle == 0 ? 1 : (cycle == 1 ? 1.5f : 2.25f); // 1.5 per cycle
        const float h = cycle == 0 ? 1 : (cycle == 1 ? 3 : 9);        // 3 per cycle
        // The totals over the three cycles are 1 + 2 = 3, 2 + 4 = 6 and 4 + 8 = 12.
        const int grunts = static_cast<int>(g), runners = 2 * static_cast<int>(g);
        const std::string total = std::to_string(grunts + runners);
        EXPECT_EQ(waveText->text, "START NEXT WAVE\n" + total + "/" + total);
        // Entries of dead enemies must go, as a new enemy could be given the same address and be
        // taken for one already seen.
        firstSeen.clear();
        Rest();
        // Stops just short of the timer's end, so that watch is already looking when the first
        // enemy is placed.
        Seconds(LevelStarter::TIME_LENGTH - 0.05f);
        const std::vector<Seen> got = watch(1.2f);
        std::vector<Seen> expected;
        // In the last cycle, for example, g is 4 and s is 2.25: a grunt has 400 health and speed
        // 7.875, a runner 160 and 13.5.
        for (int k = 0; k < grunts; ++k)
            expected.push_back({0, 100 * g, 3.5f * s, d * h});
        for (int k = 0; k < runners; ++k)
            expected.push_back({1, 40 * g, 6 * s, d * h});
        // Must hold before the loop, which indexes both lists together.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].spawner, expected[k].spawner) << k;
            EXPECT_FLOAT_EQ(got[k].health, expected[k].health) << k;
            EXPECT_NEAR(got[k].speed, expected[k].speed, 1e-4) << k;
            EXPECT_FLOAT_EQ(got[k].damage, expected[k].damage) << k;
        }
        // Far more than the toughest enemy's 400 health, so one hit each ends the wave and opens
        // the next cycle.
        for (Enemy* e : Alive())
            e->DealDamage(1e6f);
        Frame();
    }
    EXPECT_EQ(hudWaveText->text, "WAVE 4");
}

TEST_F(WavesTest, TheWaveEndsAtTheFirstDeathThatEmptiesTheSpawnParent) {
    BuildWaves({{{5}}, {{1}}});
    int ends = 0;
    level->waveEndEvent.Add([&ends] { ++ends; });
    StartWave();
    // Only the first of five is placed yet (the start frame spawns it; kill it before the next one).
    Rest(); // the pad is off: resting again starts nothing
    ASSERT_GE(spawnParent->ChildCount(), 1u);
    // No frame runs in this loop, so the spawner gets no chance to place the rest of the five. It
    // ends only because a killed enemy leaves the spawn parent within DealDamage itself.
    while (spawnParent->ChildCount() > 0)
        for (Enemy* e : Alive())
            e->DealDamage(100);
    // The wave is over although fewer than five may have died, and it must be announced once, not
    // once per death.
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Saved(), "1");
    EXPECT_EQ(waveText->text, "START NEXT WAVE\n1/1");
}

TEST_F(WavesTest, SpawnersAndEntriesBeyondTheShorterListStayOut) {
    struct Case {
        const char* name;
        size_t spawnerCount;
        std::vector<int> amounts;
        int total;
        // Needs one entry per spawner, as it is compared with a vector of that length.
        std::vector<size_t> placedBySpawner; // at SPAWN_AT[j]
    };
    // Only pairs that exist on both sides count: with one spawner, {2, 5, 7} is a wave of 2, and
    // the 5 and 7 are neither placed nor added to the total.
    const Case cases[] = {
        {"more spawners than entries", 3, {2}, 2, {2, 0, 0}},
        {"more entries than spawners", 1, {2, 5, 7}, 2, {2}},
        {"an idle spawner", 3, {1, 0, 2}, 3, {1, 0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewEngine();
        spawners.clear();
        store->SetInt("tutorial", 1);
        // A radius of 0 places enemies exactly on their point, which leaves the whole distance
        // limit below for the steps they take before being counted.
        BuildWaves({{c.amounts}}, c.spawnerCount, 0);
        EXPECT_EQ(island->GetTotalEnemyCount(), c.total);
        StartWave();
        Seconds(0.8f);
        std::vector<size_t> placed(c.spawnerCount, 0);
        for (Enemy* e : Alive())
            for (size_t j = 0; j < c.spawnerCount; ++j)
                if ((e->GetTransform().Position() - SPAWN_AT[j]).Magnitude() < 3) ++placed[j];
        EXPECT_EQ(placed, c.placedBySpawner);
        EXPECT_EQ(counterText->text, std::to_string(c.total) + "/" + std::to_string(c.total));
    }
}

TEST_F(WavesTest, SavedWaveOutsideTheTableOffersTheFirstAndIsReportedOnce) {
    // One past the last index of three, one below the first, and far outside.
    for (int saved : {3, -1, 42}) {
        SCOPED_TRACE(saved);
        NewEngine();
        spawners.clear();
        store->SetInt("tutorial", 1);
        store->SetInt(LevelContainer::CURRENT_LEVEL, saved);
        LogCapture log;
        BuildWaves({{{1}}, {{2}}, {{3}}});
        EXPECT_EQ(island->currentLevel, 0);
        EXPECT_EQ(waveText->text, "START NEXT WAVE\n1/1");
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "current_level"));
        // Loading falls back to the first wave without writing to the store; only a finished wave
        // saves.
        EXPECT_EQ(Saved(), std::to_string(saved)); // left as it was
    }
}

TEST_F(WavesTest, AnEmptyTableOffersNothingAndStartsNothing) {
    LogCapture log;
    BuildWaves({});
    EXPECT_EQ(waveText->text, "START NEXT WAVE\n0/0");
    StartWave();
    EXPECT_EQ(spawnParent->ChildCount(), 0u);
    // Called directly, since no wave can run to its end here. With no rows, the step to the next
    // wave must not take a remainder by zero.
    island->LevelCompleted();
    EXPECT_EQ(island->currentLevel, 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// Without a table the saved value is kept as it stands, so it may be the largest int.
TEST_F(WavesTest, AnEmptyTableKeepsAnyWaveAndAFinishedWaveStartsItOver) {
    // Adding one to this value would overflow a signed int, which is undefined, so finishing a
    // wave has to reach 0 without that sum.
    store->SetInt(LevelContainer::CURRENT_LEVEL, std::numeric_limits<int>::max());
    BuildWaves({});
    EXPECT_EQ(island->currentLevel, std::numeric_limits<int>::max());
    island->LevelCompleted();
    EXPECT_EQ(island->currentLevel, 0);
    EXPECT_EQ(Saved(), "0");
}

TEST_F(WavesTest, MovingOffBeforeTheTimeIsUpCancelsTheStart) {
    BuildWaves({{{2}}});
    Rest();
    // Just short of the 1.5 s the timer needs.
    Seconds(1.4f);
    Down(); // off again
    // Brings the total to 2 s, so a timer that was merely left running would have started the wave
    // by now.
    Seconds(0.6f);
    EXPECT_FALSE(island->isWaveActive());
    EXPECT_TRUE(PadOn());
    EXPECT_NEAR(clock->LocalScale().x, 0, 1e-3);
    EXPECT_NEAR(clock->LocalPosition().y, 2, 1e-3);

    Up(); // resting again needs the full time
    // Another 1.4 s must not be enough, which shows that the time from the first rest was dropped;
    // the 0.2 s after it crosses the limit.
    Seconds(1.4f);
    EXPECT_FALSE(island->isWaveActive());
    Seconds(0.2f);
    EXPECT_TRUE(island->isWaveActive());
}

TEST_F(WavesTest, TheClockCountsDownTwoOneZero) {
    BuildWaves({{{2}}});
    Rest();
    Seconds(0.2f);
    // The number is the remaining time rounded up: about 1.3 s left reads 2, about 0.8 s reads 1,
    // and only the end reads 0.
    EXPECT_EQ(timerText->text, "2");
    // The wide tolerance allows for the clock still being on its way up.
    EXPECT_NEAR(clock->LocalPosition().y, 2.5f, 0.6f);
    const float arc = clockRenderer->GetMaterial()->GetFloat(LevelStarter::ARC_PROPERTY);
    // About 307 degrees. The tolerance of 10 covers a frame or two of difference in when the timer
    // began.
    EXPECT_NEAR(arc, 360 * (1 - 0.22f / 1.5f), 10);
    Seconds(0.5f);
    EXPECT_EQ(timerText->text, "1");
    Seconds(0.9f);
    EXPECT_EQ(timerText->text, "0");
    EXPECT_FLOAT_EQ(clockRenderer->GetMaterial()->GetFloat(LevelStarter::ARC_PROPERTY), 0);
    EXPECT_TRUE(island->isWaveActive());
    // The shared clock material keeps its full arc.
    EXPECT_FLOAT_EQ(clockMaterial->GetFloat(LevelStarter::ARC_PROPERTY), 360);
    Seconds(0.6f);
    EXPECT_NEAR(clock->LocalScale().x, 0, 1e-3);
    EXPECT_NEAR(clock->LocalPosition().y, 1, 1e-3);
}

TEST_F(WavesTest, StartingAWaveVibratesOnlyWithVibrationOn) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        NewEngine();
        spawners.clear();
        store->SetInt("tutorial", 1);
        BuildWaves({{{1}}});
        // Changed after the build, so the setting has to be read when the wave starts, not when
        // the level loads.
        data->vibration = on;
        int announced = 0;
        pad->AddOnPlayerEnterCall([&announced](Object*, const BuildingEventArgs&) { ++announced; });
        // Drops whatever was recorded earlier, so that only pulses from this start are compared.
        vibration->pulses.clear();
        StartWave();
        EXPECT_TRUE(island->isWaveActive());
        EXPECT_EQ(announced, 1);
        const std::vector<HapticTypes> expected =
            on ? std::vector<HapticTypes>{HapticTypes::Medium} : std::vector<HapticTypes>{};
        EXPECT_EQ(vibration->pulses, expected);
    }
}

TEST_F(WavesTest, TheBridgeRisesWithTheWaveAndItsColliderOutlastsTheFall) {
    BuildWaves({{{1}}});
    StartWave();
    // The blocker is on as soon as the wave starts, while the bridge still needs the wait below to
    // finish turning.
    EXPECT_TRUE(bridgeCollider->ActiveSelf());
    Seconds(0.6f);
    // Compares directions instead of Euler angles, which can describe one rotation in several
    // ways. The raised bridge is pitched by -75 degrees.
    EXPECT_NEAR(Vector3::Angle(bridge->Forward(), Quaternion::Euler({-75, 0, 0}) * Vector3::Forward()), 0,
                0.5f);

    Alive().front()->DealDamage(100);
    // The two checks bracket the fall: the blocker still stands 0.4 s after the last death and is
    // gone by 0.6 s, when the bridge lies flat again.
    Seconds(0.4f);
    EXPECT_TRUE(bridgeCollider->ActiveSelf());
    Seconds(0.2f);
    EXPECT_FALSE(bridgeCollider->ActiveSelf());
    EXPECT_NEAR(Vector3::Angle(bridge->Forward(), Vector3::Forward()), 0, 0.5f);
}

} // namespace
} // namespace wavestest
