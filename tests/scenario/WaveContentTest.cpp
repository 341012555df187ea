// The island's wave content: the shipped wave table and its checks, and the real island's wiring as
// the wave code finds it: spawners on the spawn points, the enemies' parent, the pad reachable by the
// building search, the bridge's gate, a navigation mesh enemies can walk from every spawn point, and
// the bullet pool.
#include "tests/support/GameFixture.h"

#include "content/Island.h"
#include "content/Layers.h"
#include "content/WavePad.h"
#include "content/Waves.h"
#include "game/flow/LevelManager.h"
#include "game/player/BulletGeneral.h"
#include "game/player/PlayerController.h"
#include "game/services/PoolManager.h"
#include "game/waves/EnemySpawner.h"
#include "game/waves/LevelContainer.h"
#include "game/waves/LevelStarter.h"
#include "game/waves/MainIsland.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavSurface.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/TrailRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;

// Measures over the ground only, so the height at which an agent stands above its target does not
// count against the distance.
float DistanceXZ(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// The size of a wave over its whole list of spawners: {1, 2, 1} gives 4, and an empty list gives
// 0.
int Total(const LevelContainer::LevelInfo& wave) {
    return std::accumulate(wave.spawnAmounts.begin(), wave.spawnAmounts.end(), 0);
}

// --- the data file ----------------------------------------------------------------------------------

class WaveDataTest : public testing::Test {
protected:
    // The echo is switched by a static call, not on an object of this test, so TearDown has to put
    // it back for the tests that run after.
    void SetUp() override { platform::Log::SetEcho(false); }
    void TearDown() override { platform::Log::SetEcho(true); }
    // Each call overwrites the same waves.json, so a table has to be loaded before the next one is
    // written. The stream is a temporary that closes at the end of its statement, which puts the
    // text on disk before the path is returned.
    fs::path Write(const std::string& text) {
        const fs::path file = dir / "waves.json";
        std::ofstream(file) << text;
        return file;
    }

    platform::Engine engine;
    testing_support::TempDir dir{"wavedata"};
};

TEST_F(WaveDataTest, TheShippedTableGrowsWaveByWaveOverTheThreeSpawners) {
    content::WaveTable table;
    std::string error;
    ASSERT_TRUE(content::LoadWaveTable(fs::path(ISLEHOLD_SOURCE_DIR) / "content/data/waves.json",
                                       content::SPAWN_POINT_COUNT, table, error))
        << error;
    {
        ASSERT_GE(table.levels.size(), 10u);
        EXPECT_LE(Total(table.levels[0]), 5) << "the first wave is a gentle one";
        // Growth is strict and starts from 0: totals of 3, 5, 5 would fail at wave 2, because 5 is
        // not greater than 5.
        int previous = 0;
        for (size_t w = 0; w < table.levels.size(); ++w) {
            const LevelContainer::LevelInfo& wave = table.levels[w];
            ASSERT_EQ(wave.spawnAmounts.size(), 3u) << "wave " << w;
            // Stricter than the loader, which accepts a spawner with no enemies as long as the
            // wave places at least one; {0, 2, 0} is the good case in the next test.
            for (int amount : wave.spawnAmounts)
                EXPECT_GT(amount, 0) << "wave " << w << " comes from every corner";
            EXPECT_GT(Total(wave), previous) << "wave " << w << " is bigger than the one before";
            previous = Total(wave);
        }
    }
}

TEST_F(WaveDataTest, ABadTableNamesTheFileTheWaveAndTheReasonAndChangesNothing) {
    struct Case {
        std::string text;
        std::string field; // empty: the file is good
        std::string reason;
    };
    // The first case is the good one. Positions in a field path count from 0, so
    // waves[1].spawnAmounts[1] is the -1 in the second wave's list.
    const Case cases[] = {
        {R"({"waves": [{"spawnAmounts": [0, 2, 0]}]})", "", ""},
        {"{\"waves\": [", "(whole file)", "not valid JSON"},
        {"[]", "(top level)", "must be an object"},
        {"{}", "waves", "is missing"},
        {R"({"waves": []})", "waves", "at least one"},
        {R"({"waves": [{"spawnAmounts": [1, 1, 1]}, {"spawnAmounts": [0, 0, 0]}]})", "waves[1].spawnAmounts",
         "places no enemy"},
        {R"({"waves": [{"spawnAmounts": [1, 1, 1]}, {"spawnAmounts": [2, -1, 3]}]})",
         "waves[1].spawnAmounts[1]", "at least 0"},
        {R"({"waves": [{"spawnAmounts": [1, 1.5, 1]}]})", "waves[0].spawnAmounts[1]", "whole number"},
        {R"({"waves": [{"spawnAmounts": [1, 1]}]})", "waves[0].spawnAmounts",
         "the island has 3 spawn points"},
        {R"({"waves": [{"spawnAmounts": [1, 1, 1, 1]}]})", "waves[0].spawnAmounts", "lists 4 counts"},
        {R"({"waves": [{"spawnAmounts": []}]})", "waves[0].spawnAmounts", "at least one"},
        {R"({"waves": [{"amounts": [1, 1, 1]}]})", "waves[0].spawnAmounts", "is missing"},
        {R"({"waves": [[1, 1, 1]]})", "waves[0]", "must be an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const fs::path file = Write(c.text);
        content::WaveTable table;
        // A wave of one count could not come from a load for three spawners, so finding {7}
        // afterwards proves the table was left alone, and finding anything else shows it was
        // touched.
        table.levels.push_back({{7}});
        std::string error;
        const bool loaded = content::LoadWaveTable(file, 3, table, error);
        // A good file replaces what the table held and does not add to it: the size stays 1 and
        // the 7 is gone.
        if (c.field.empty()) {
            EXPECT_TRUE(loaded) << error;
            ASSERT_EQ(table.levels.size(), 1u);
            EXPECT_EQ(table.levels[0].spawnAmounts, (std::vector<int>{0, 2, 0}));
            continue;
        }
        EXPECT_FALSE(loaded);
        // rfind with position 0 can match only at the very start, so a result of 0 means "begins
        // with". For the text {} the message has to begin with the file's path followed by ":
        // waves: ".
        EXPECT_EQ(error.rfind(file.string() + ": " + c.field + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        ASSERT_EQ(table.levels.size(), 1u) << "a bad file changes nothing";
        EXPECT_EQ(table.levels[0].spawnAmounts, std::vector<int>{7});
    }
}

// Covers two ways to fail: a file that parses but whose only wave is empty, and a file that does
// not exist. Both paths are made before the loop starts, which works because they differ.
TEST_F(WaveDataTest, ABadTableRegistersNoTable) {
    for (const fs::path& file : {Write(R"({"waves": [{"spawnAmounts": [0, 0, 0]}]})"), dir / "absent.json"}) {
        SCOPED_TRACE(file.string());
        // Empties the path on each pass, so whatever Load finds there afterwards can only have
        // been put there by this call of RegisterWaves.
        platform::Resources::Register(content::WAVE_TABLE_PATH, nullptr);
        std::string error;
        EXPECT_FALSE(content::RegisterWaves(file, error));
        // Only the file's path is checked here, since the two files fail for different reasons and
        // the rest of the message differs.
        EXPECT_EQ(error.rfind(file.string() + ": ", 0), 0u) << error;
        EXPECT_EQ(platform::Resources::Load<content::WaveTable>(content::WAVE_TABLE_PATH), nullptr)
            << "no table of the code's own stands in";
    }
}

// --- the island -------------------------------------------------------------------------------------

class WaveContentTest : public testing_support::GameFixture {
protected:
    // The order matters: the base makes the store and the engine, StartIsland loads the scene and
    // runs one frame for its start hooks, and only then is the level read from LevelManager.
    // Should the level be missing, the test body does not run, so the tests use the pointer
    // without checking it.
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(StartIsland());
        level = OrvoTemplate::LevelManager::instance->level.Get();
        ASSERT_NE(level, nullptr);
    }

    // Returns a reference so that callers can chain calls. A missing name is recorded as a failure
    // and the island's root is handed back in its place, which lets the test run on and report its
    // other checks instead of stopping on a null pointer.
    SceneObject& Named(const char* name) {
        SceneObject* object = engine->GetScene().FindObject(name);
        EXPECT_NE(object, nullptr) << name;
        return object ? *object : *engine->GetScene().FindObject(content::IslandNames::ROOT);
    }

    // Searches with the player's own reach, so a test finds what the character would find when
    // standing at that point. The shift turns the layer's index into a mask with that one bit set.
    // Other buildings in reach are returned too, so callers have to pick out the one they want.
    std::vector<platform::Collider*> BuildingsAt(Vector3 point) {
        std::vector<platform::Collider*> found;
        platform::Physics::OverlapSphere(point, PlayerController::BUILDING_REACH,
                                         1 << content::BUILDING_LAYER, found);
        return found;
    }

    LevelContainer* level = nullptr;
};

TEST_F(WaveContentTest, TheLevelHasItsTableSpawnersEnemyParentAndPad) {
    auto table = platform::Resources::Load<content::WaveTable>(content::WAVE_TABLE_PATH);
    ASSERT_TRUE(table);
    // Has to be fatal: the loop below indexes both lists with the same number.
    ASSERT_EQ(level->levels.size(), table->levels.size());
    for (size_t w = 0; w < table->levels.size(); ++w)
        EXPECT_EQ(level->levels[w].spawnAmounts, table->levels[w].spawnAmounts) << "wave " << w;

    Transform& area = Named(content::IslandNames::SPAWN_AREA).GetTransform();
    ASSERT_EQ(level->spawners.size(), 3u);
    for (size_t j = 0; j < level->spawners.size(); ++j) {
        EnemySpawner* spawner = level->spawners[j].Get();
        ASSERT_NE(spawner, nullptr) << j;
        // The list counts from 0 and the names from 1, so spawners[0] belongs to SpawnPoint1. The
        // lookup goes through the spawn area, so a point of the same name elsewhere in the scene
        // would not pass.
        EXPECT_EQ(spawner->spawnPoint.Get(), area.Find("SpawnPoint" + std::to_string(j + 1))) << j;
        EXPECT_FLOAT_EQ(spawner->spawnRadius, 1);
    }

    Transform* enemies = level->spawnParent.Get();
    ASSERT_NE(enemies, nullptr);
    EXPECT_EQ(enemies->GetSceneObject().name, "Enemies");
    EXPECT_EQ(enemies->Parent(), nullptr) << "at the scene's root";
    EXPECT_EQ(enemies->ChildCount(), 0u);
    EXPECT_FALSE(level->isWaveActive());

    SceneObject& pad = Named(content::IslandNames::WAVE_PAD);
    // Compares addresses: the level has to hold the very component that sits on the pad, not just
    // one of the same type.
    EXPECT_EQ(level->levelStarter.Get(), pad.GetComponent<LevelStarter>());
    ASSERT_TRUE(level->navSurface);
}

TEST_F(WaveContentTest, TheBuildingSearchFindsThePadFromAnywhereOnItAndNotFromBesideIt) {
    SceneObject& pad = Named(content::IslandNames::WAVE_PAD);
    const Vector3 centre = pad.GetTransform().Position();
    struct Case {
        Vector3 offset;
        bool found;
    };
    // The diagonal offset of 0.75 on both axes lies about 1.06 from the centre, so the points that
    // must find the pad are all within about 1.06 of it. Those that must not are 2 away, which
    // leaves the exact edge of the search open between the two.
    const Case cases[] = {
        {{0, 0, 0}, true},         {{1.05f, 0, 0}, true}, {{0, 0, -1.05f}, true},
        {{0.75f, 0, 0.75f}, true}, {{2.0f, 0, 0}, false}, {{0, 0, -2.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset.x << ", " << c.offset.z);
        // The search may return several buildings in any order, so one hit among them is enough,
        // and a neighbour that is not the pad does not spoil the result.
        bool padFound = false;
        for (platform::Collider* collider : BuildingsAt(centre + c.offset))
            padFound = padFound || collider->GetSceneObject().GetComponent<LevelStarter>() != nullptr;
        EXPECT_EQ(padFound, c.found);
    }
    platform::Collider* trigger = pad.GetComponent<platform::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger()) << "the character walks onto the pad, not into it";
    // BuildingsAt looks at this layer alone, so a pad moved to another layer would drop out of the
    // search wherever the character stood.
    EXPECT_EQ(pad.Layer(), content::BUILDING_LAYER);
}

TEST_F(WaveContentTest, ThePadsTextAndClockAreAuthored) {
    LevelStarter& pad = *level->levelStarter;
    // Fatal, because the lines below follow all four references.
    ASSERT_TRUE(pad.waveText && pad.timerText && pad.timerVisual && pad.clockSpriteRenderer);
    EXPECT_EQ(pad.waveText->text.rfind("START NEXT WAVE\n", 0), 0u) << pad.waveText->text;
    EXPECT_TRUE(pad.waveText->bold);
    // A scale of zero on the parent shrinks its children to nothing as well. That is why the
    // timer's text and the clock's face are checked below to be its children: outside it they
    // would stay in view.
    EXPECT_EQ(pad.timerVisual->LocalScale(), Vector3::Zero()) << "the clock waits hidden";
    EXPECT_TRUE(pad.timerText->GetTransform().IsChildOf(*pad.timerVisual));
    EXPECT_TRUE(pad.clockSpriteRenderer->GetTransform().IsChildOf(*pad.timerVisual));
    const platform::Material* clock = pad.clockSpriteRenderer->sharedMaterial.get();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->shader, platform::Material::Shader::Clock);
    EXPECT_FLOAT_EQ(clock->GetFloat(LevelStarter::ARC_PROPERTY, -1), 360);
    // The pad is not scaled, so the game's tweens give the clock its true size.
    EXPECT_EQ(pad.GetTransform().LocalScale(), Vector3::One());
}

TEST_F(WaveContentTest, TheBridgeGateClosesTheHomeShoreOnlyWhileActive) {
    SceneObject& island = Named(content::IslandNames::MAIN_ISLAND);
    auto* main = island.GetComponent<MainIsland>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->bridge.Get(), &Named(content::IslandNames::BRIDGE).GetTransform());
    SceneObject* gate = main->bridgeCollider.Get();
    ASSERT_NE(gate, nullptr);
    EXPECT_FALSE(gate->ActiveSelf()) << "the bridge is down at start";

    // A ray along the bridge from the home island, at a character's waist: it leaves through the
    // opening in the shore wall unless the gate is there.
    const Vector3 from{content::BRIDGE_PIVOT.x, 0.8f, 3};
    // The mask limits both rays to the wall layer, so the bridge or a building on another layer
    // cannot be what stops them.
    const int walls = 1 << content::WALL_LAYER;
    platform::RaycastHit hit;
    // The ray starts at z = 3 and is 6 long, so it ends at z = 9. The gate is expected near z =
    // 5.6, about 2.6 along, well within its length.
    EXPECT_FALSE(platform::Physics::Raycast(from, Vector3::Forward(), 6, walls, hit));
    gate->SetActive(true);
    // A physics step runs between switching the gate on and asking again, so that the second ray
    // meets a world that has taken in the change.
    RunPhysicsSteps(1);
    ASSERT_TRUE(platform::Physics::Raycast(from, Vector3::Forward(), 6, walls, hit));
    // Being stopped is not enough: the shore wall is on the same layer, so the test also asks that
    // the gate itself was hit.
    EXPECT_EQ(&hit.collider->GetSceneObject(), gate);
    EXPECT_NEAR(hit.point.z, 5.6f, 0.05f) << "at the shore wall's face";
}

TEST_F(WaveContentTest, EnemiesWalkFromEverySpawnPointToTheHomeIslandsMiddle) {
    platform::NavSurface& surface = *level->navSurface;
    // The mesh is built before any walker is made, as the agents need it to stand on and to find
    // their way.
    ASSERT_TRUE(surface.Build());
    auto* navigation = platform::NavigationSystem::Find();
    ASSERT_NE(navigation, nullptr);

    // The buildings stand in the way: no walkable point inside the gun shop.
    Vector3 onMesh;
    EXPECT_FALSE(
        navigation->SamplePosition(Named(content::IslandNames::GUN).GetTransform().Position(), 0.3f, onMesh));

    std::vector<Vector3> starts;
    for (const auto& spawner : level->spawners)
        starts.push_back(spawner->spawnPoint->Position());
    starts.push_back({-1, 0, 17.5f}); // the main island's middle: over the lowered bridge
    // Each to its own point round the middle, so none stops against another.
    std::vector<Vector3> targets;
    // With four starts the angles are 0, 90, 180 and 270 degrees, and the first target is (0.5, 0,
    // 0). Neighbouring targets are about 2.1 apart, more than the 1.0 that two agents of radius
    // 0.5 take up side by side.
    for (size_t i = 0; i < starts.size(); ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(starts.size());
        targets.push_back(Vector3{-1, 0, 0} + Vector3{std::cos(angle), 0, std::sin(angle)} * 1.5f);
    }
    std::vector<platform::NavAgent*> agents;
    for (size_t i = 0; i < starts.size(); ++i) {
        SceneObject* walker = SceneObject::Create("Walker" + std::to_string(i));
        walker->GetTransform().SetPosition(starts[i]);
        auto* agent = walker->AddComponent<platform::NavAgent>();
        agent->radius = 0.5f;
        // An agent may halt this far from its target, so the final check allows 0.6: the 0.3 here
        // and as much again to spare.
        agent->stoppingDistance = 0.3f;
        agents.push_back(agent);
    }
    RunFrames(1); // on the mesh
    for (size_t i = 0; i < agents.size(); ++i) {
        EXPECT_TRUE(agents[i]->IsOnNavMesh()) << "start " << i;
        EXPECT_TRUE(agents[i]->SetDestination(targets[i])) << "start " << i;
    }
    // Twelve seconds of game time at 60 frames a second, the limit within which even the longest
    // walk has to end.
    RunFrames(60 * 12);
    for (size_t i = 0; i < agents.size(); ++i)
        EXPECT_LT(DistanceXZ(agents[i]->GetTransform().Position(), targets[i]), 0.6f)
            << "start " << i << " from " << starts[i].x << ", " << starts[i].z;
}

// A wave may start while the bridge is still coming down, so the mesh can be built with the gate
// closed and the bridge at any angle; every spot an enemy can spawn on must be walkable all the same.
TEST_F(WaveContentTest, EverySpawnSpotIsOnTheMeshWhereverTheBridgeIs) {
    auto* main = Named(content::IslandNames::MAIN_ISLAND).GetComponent<MainIsland>();
    ASSERT_NE(main, nullptr);
    SceneObject* gate = main->bridgeCollider.Get();
    Transform* bridge = main->bridge.Get();
    ASSERT_TRUE(gate && bridge);
    auto* navigation = platform::NavigationSystem::Find();
    ASSERT_NE(navigation, nullptr);
    struct Case {
        const char* name;
        bool gateClosed;
        float angle; // degrees about x
    };
    // The gate is open only with the bridge fully down. The other three poses keep it closed, from
    // almost landed to fully raised, as when a wave starts while the bridge is moving.
    const Case cases[] = {
        {"down", false, 0},
        {"landing", true, -8},
        {"half way", true, MainIsland::RAISED_ANGLE / 2},
        {"raised", true, MainIsland::RAISED_ANGLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gate->SetActive(c.gateClosed);
        bridge->SetLocalEulerAngles({c.angle, 0, 0});
        // Built again for each case, after the gate and the bridge are set, because a mesh from
        // the case before would still describe the old pose.
        ASSERT_TRUE(level->navSurface->Build());
        for (size_t j = 0; j < level->spawners.size(); ++j) {
            const EnemySpawner& spawner = *level->spawners[j];
            const Vector3 centre = spawner.spawnPoint->Position();
            // The middle and the rim of the spawn disc all round; the rim may lie a little past the
            // walkable edge by the walls, which an agent placed there steps onto.
            for (int k = -1; k < 8; ++k) {
                // Pass -1 tests the centre and does not use the angle. Passes 0 to 7 go round the
                // rim in steps of 45 degrees, so k = 2 is 90 degrees, one spawn radius from the
                // centre along z.
                const float angle = 6.2831853f * static_cast<float>(k) / 8;
                const Vector3 spot =
                    k < 0 ? centre
                          : centre + Vector3{std::cos(angle), 0, std::sin(angle)} * spawner.spawnRadius;
                Vector3 onMesh;
                EXPECT_TRUE(navigation->SamplePosition(spot, 1.5f, onMesh))
                    << "spawn point " << j + 1 << " at " << spot.x << ", " << spot.z;
            }
        }
    }
}

TEST_F(WaveContentTest, ThePoolHoldsFortyBulletsEachWithItsParts) {
    PoolManager& pools = *PoolManager::instance;
    ASSERT_GE(pools.pools.size(), 1u);
    Transform* stock = pools.pools[0].poolParent.Get();
    ASSERT_NE(stock, nullptr);
    // Counts the direct children, so nothing else may be parented under the stock, and this has to
    // run before a test takes a bullet out.
    ASSERT_EQ(stock->ChildCount(), 41u) << "the master and forty bullets";
    for (size_t i = 0; i < stock->ChildCount(); ++i) {
        SCOPED_TRACE(i);
        SceneObject& bullet = stock->GetChild(i)->GetSceneObject();
        EXPECT_FALSE(bullet.ActiveSelf());
        EXPECT_NE(bullet.GetComponent<BulletGeneral>(), nullptr);
        auto* body = bullet.GetComponent<platform::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->IsKinematic());
        // Not kinematic and without gravity: the body moves by the velocity it is given and does
        // not sink on its way.
        EXPECT_FALSE(body->UseGravity());
        std::vector<platform::SphereCollider*> spheres;
        bullet.GetComponents(spheres);
        // A bullet may carry several spheres, so all of them are gathered and sorted by kind.
        // Exactly one must be a trigger, of radius 0.1, and any solid one must be smaller, so that
        // the trigger is the first to touch.
        int triggers = 0;
        for (const platform::SphereCollider* sphere : spheres)
            if (sphere->IsTrigger()) {
                ++triggers;
                EXPECT_FLOAT_EQ(sphere->Radius(), 0.1f);
            } else {
                EXPECT_LT(sphere->Radius(), 0.1f) << "a solid part never reaches past the trigger";
            }
        EXPECT_EQ(triggers, 1);
        auto* trail = bullet.GetComponent<platform::TrailRenderer>();
        ASSERT_NE(trail, nullptr);
        EXPECT_LT(trail->time, 0.5f) << "a short streak";
        EXPECT_NE(bullet.GetComponent<platform::MeshRenderer>(), nullptr);
    }
}

TEST_F(WaveContentTest, ABulletFromThePoolFliesStraightWhereItIsSent) {
    Transform* shot = PoolManager::instance->GetObjFromPool(0);
    ASSERT_NE(shot, nullptr);
    const Vector3 from{-1, 1, -2};
    shot->SetPosition(from);
    // At 20 units a second, 0.2 seconds carry the bullet 4 units, from z = -2 to about z = 2. One
    // step of 0.02 seconds is 0.4 units, so the tolerance of 0.5 forgives one step more or less.
    // Under ordinary gravity it would fall about 0.2 in that time, far beyond the 0.01 allowed for
    // height.
    shot->GetSceneObject().GetComponent<platform::Rigidbody>()->SetVelocity({0, 0, 20});
    RunPhysicsSteps(10); // 0.2 s
    const Vector3 at = shot->Position();
    EXPECT_NEAR(at.z, from.z + 4, 0.5f);
    EXPECT_NEAR(at.y, from.y, 0.01f) << "no gravity";
    EXPECT_NEAR(at.x, from.x, 0.01f);
}

} // namespace
