/*
 * Plays effects through the particle manager and checks which instance each play uses, where it
 * bursts and when a clone is made. An effect keeps a list of instances and an index, particleInd:
 * a play takes the instance at the index and moves it on, and running a frame sets it back to 0.
 * Plays within one frame thus get separate instances, and later frames reuse them. The first tests
 * use small motionless bursts built in code; the last one loads the island and checks its real
 * table.
 */
#include "tests/support/GameFixture.h"

#include "content/Effects.h"
#include "game/services/ParticleManager.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "tests/support/MathExpect.h"

#include <iterator>
#include <string>

using platform::LogCapture;
using platform::LogLevel;
using platform::ParticleSystem;
using platform::Quaternion;
using platform::SceneObject;
using platform::Transform;
using platform::Vector3;
using testing_support::Near;

namespace {

// Plays effect 0 at a new place in every physics step while enabled.
class PhysicsStepPlayer : public platform::Behaviour {
public:
    int plays = 0;

protected:
    void OnPhysicsStep() override {
        ++plays;
        // The step number becomes the x coordinate, so an instance's place tells which play
        // reached it.
        ParticleManager::instance->PlayParticle(0, Vector3{static_cast<float>(plays), 0, 0});
    }
};

// Effects "Puff", "Spark" and a second "Puff", authored under one parent, as a scene would hold them.
class ParticleManagerTest : public testing_support::GameFixture {
protected:
    ParticleManager* manager = nullptr;
    Transform* effects = nullptr;

    void SetUp() override {
        GameFixture::SetUp();
        // The objects are built as one batch, so the settings of the systems and the manager's
        // table are complete by the time it ends.
        engine->GetScene().BeginBatch();
        manager = SceneObject::Create("Particles")->AddComponent<ParticleManager>();
        effects = &SceneObject::Create("Effects")->GetTransform();
        effects->SetPosition({0, 5, 0});
        for (const char* name : {"Puff", "Spark", "Puff"}) {
            SceneObject* object = SceneObject::Create(name, effects);
            auto* system = object->AddComponent<ParticleSystem>();
            system->looping = false;
            system->playOnAwake = false;
            system->duration = 0.05f;
            // With steady emission off, particles come only from the burst of five, so the
            // particle count tells how many bursts there were.
            system->rateOverTime = 0;
            system->bursts = {{0, 5, 1, 0}};
            system->startSpeed = 0;
            system->shape.type = ParticleSystem::ShapeType::Sphere;
            system->shape.radius = 0; // every particle starts where the instance is
            // Five seconds is far longer than the few frames a test runs, so no particle dies and
            // the counts stay exact.
            system->startLifetime = 5;
            // In world space a particle stays where it was emitted when its instance is moved for
            // the next play. Without this a replay would drag the old burst along.
            system->simulationSpace = ParticleSystem::SimulationSpace::World;
            ParticleManager::ParticlePool pool;
            pool.particleName = name;
            pool.particle = system;
            manager->particless.push_back(pool);
        }
        engine->GetScene().EndBatch();
        RunFrames(1); // start: every effect holds its authored instance
    }

    ParticleManager::ParticlePool& Pool(int i) { return manager->particless[static_cast<size_t>(i)]; }
    ParticleSystem* Instance(int effect, int i) {
        return Pool(effect).particles[static_cast<size_t>(i)].Get();
    }
    Vector3 Place(int effect, int i) { return Instance(effect, i)->GetTransform().Position(); }
};

TEST_F(ParticleManagerTest, StartHoldsTheAuthoredInstanceAndRegistersTheFirstManager) {
    EXPECT_EQ(ParticleManager::instance.Get(), manager);
    for (int i = 0; i < 3; ++i) {
        // The authored object is itself the first instance in the list, so a single play needs no
        // clone.
        ASSERT_EQ(Pool(i).particles.size(), 1u);
        EXPECT_EQ(Instance(i, 0), Pool(i).particle.Get());
    }
    // A second manager in the same scene leaves the first registered.
    SceneObject::Create("Extra")->AddComponent<ParticleManager>();
    EXPECT_EQ(ParticleManager::instance.Get(), manager);
}

// Two deaths in one frame need a clone; a later frame starts over at the first instance, and the clone
// waits for the next frame with two plays. No further objects are ever made.
TEST_F(ParticleManagerTest, InstancesAreReusedFrameAfterFrameAndGrowOnlyForMorePlaysInOneFrame) {
    // Clones are placed under the same parent, so the child count reveals any object made beyond
    // those the pool lists.
    const size_t objectsBefore = effects->ChildCount();
    manager->PlayParticle(0, {1, 0, 0});
    manager->PlayParticle(0, {2, 0, 0});
    ASSERT_EQ(Pool(0).particles.size(), 2u);
    EXPECT_EQ(effects->ChildCount(), objectsBefore + 1);
    Transform& clone = Instance(0, 1)->GetTransform();
    EXPECT_EQ(clone.Parent(), effects) << "a clone lives beside its source";
    EXPECT_TRUE(Near(Place(0, 0), {1, 0, 0}));
    EXPECT_TRUE(Near(Place(0, 1), {2, 0, 0}));
    EXPECT_TRUE(Instance(0, 0)->IsPlaying());
    EXPECT_TRUE(Instance(0, 1)->IsPlaying());
    RunFrames(1);
    // Running the frame has set the index back, so the next play starts at the first instance
    // again.
    EXPECT_EQ(Pool(0).particleInd, 0);
    EXPECT_EQ(Instance(0, 0)->ParticleCount(), 5);
    EXPECT_TRUE(Near(Instance(0, 1)->WorldPosition(Instance(0, 1)->Particles()[0]), {2, 0, 0}));

    manager->PlayParticle(0, {3, 0, 0});
    EXPECT_TRUE(Near(Place(0, 0), {3, 0, 0}));
    // The one play of this frame used only the first instance; the clone stays where the frame
    // before left it.
    EXPECT_TRUE(Near(Place(0, 1), {2, 0, 0}));
    RunFrames(1);

    // Six plays in pairs, yet two instances are enough, because no frame asks for more than two.
    for (int frame = 0; frame < 3; ++frame) {
        manager->PlayParticle(0, {4, 0, 0});
        manager->PlayParticle(0, {5, 0, 0});
        RunFrames(1);
    }
    EXPECT_EQ(Pool(0).particles.size(), 2u);
    EXPECT_EQ(effects->ChildCount(), objectsBefore + 1);
    EXPECT_TRUE(Near(Place(0, 1), {5, 0, 0}));
    EXPECT_EQ(Pool(1).particles.size(), 1u) << "other effects are untouched";
}

// A replay of an instance that is still playing its last burst bursts again where it is sent.
TEST_F(ParticleManagerTest, AReplayInTheNextFrameBurstsAgainAtTheNewPlace) {
    manager->PlayParticle(0, {1, 0, 0});
    RunFrames(1);
    manager->PlayParticle(0, {-1, 0, 0});
    RunFrames(1);
    ParticleSystem* system = Instance(0, 0);
    // One frame is shorter than the effect's 0.05 s, so the second play reaches a system that is
    // still running. It must add five particles to the five already there: the first is from the
    // old burst at x 1, the last from the new one at x -1.
    ASSERT_EQ(system->ParticleCount(), 10);
    EXPECT_TRUE(Near(system->WorldPosition(system->Particles()[0]), {1, 0, 0}));
    EXPECT_TRUE(Near(system->WorldPosition(system->Particles()[9]), {-1, 0, 0}));
}

// Shots and hits come from physics steps; every step of one frame shares the frame's pass.
TEST_F(ParticleManagerTest, PlaysFromEveryPhysicsStepOfAFrameShareOnePass) {
    auto* player = SceneObject::Create("Gun")->AddComponent<PhysicsStepPlayer>();
    // A frame this long holds several physics steps. The test asks for at least three and takes
    // the real number from the player, so it does not hang on the exact length of a step.
    RunFrames(1, 0.1f);
    ASSERT_GE(player->plays, 3);
    // One instance for each step shows that the index is not set back between the steps of a
    // frame. If it were, later shots would move the effects of earlier ones.
    EXPECT_EQ(Pool(0).particles.size(), static_cast<size_t>(player->plays));
    for (int i = 0; i < player->plays; ++i)
        EXPECT_TRUE(Near(Place(0, i), {static_cast<float>(i + 1), 0, 0}));
    // The player is switched off so that it adds no plays to the next frame, and the single play
    // after it must land on the first instance.
    player->SetEnabled(false);
    RunFrames(1);
    manager->PlayParticle(0, {9, 0, 0});
    EXPECT_TRUE(Near(Place(0, 0), {9, 0, 0}));
}

TEST_F(ParticleManagerTest, RotationAndScaleFormsReachTheInstance) {
    // A quarter turn about the upright axis takes forward from z to x and leaves up alone. The
    // single number for the scale is used on all three axes.
    manager->PlayParticle(1, {0, 1, 0}, Vector3{0, 90, 0}, 2.0f);
    Transform& t = Instance(1, 0)->GetTransform();
    EXPECT_TRUE(Near(t.Forward(), {1, 0, 0}));
    EXPECT_TRUE(Near(t.Up(), {0, 1, 0}));
    EXPECT_TRUE(Near(t.LocalScale(), {2, 2, 2}));
    // A frame between the plays sets the index back, so each of them goes to the same instance and
    // t stays the right one to look at.
    RunFrames(1);

    const Quaternion tilt = Quaternion::AngleAxis(30, Vector3::Right());
    manager->PlayParticle(1, {0, 2, 0}, tilt, Vector3{1, 2, 3});
    EXPECT_TRUE(t.Rotation() == tilt);
    EXPECT_TRUE(Near(t.LocalScale(), {1, 2, 3}));
    RunFrames(1);

    // Every shorter form resets what the previous play left.
    manager->PlayParticle(1, {0, 3, 0});
    EXPECT_TRUE(t.Rotation() == Quaternion::Identity());
    EXPECT_TRUE(Near(t.LocalScale(), {1, 1, 1}));
    EXPECT_TRUE(Near(t.Position(), {0, 3, 0}));
}

TEST_F(ParticleManagerTest, NamesPickTheFirstMatchAndAnUnknownNamePlaysNothingQuietly) {
    LogCapture log;
    manager->PlayParticle("Puff", {1, 1, 1}, Vector3{0, 0, 0});
    // The index moves only for the effect that played, which shows that the name was matched to
    // the first entry.
    EXPECT_EQ(Pool(0).particleInd, 1);
    EXPECT_EQ(Pool(2).particleInd, 0) << "the second effect named Puff is never chosen";
    EXPECT_TRUE(Near(Place(0, 0), {1, 1, 1}));

    // Names are compared with case. The x of 7 marks these calls, so an instance found there would
    // show that one of them played something.
    manager->PlayParticle("puff", {7, 7, 7});
    manager->PlayParticle("", {7, 7, 7});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Pool(i).particles.size(), 1u);
        EXPECT_NE(Place(i, 0).x, 7);
    }
    EXPECT_EQ(Pool(1).particleInd, 0);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(ParticleManagerTest, ShapeAndScaleApplyToTheInstanceThatPlaysNext) {
    auto mesh = platform::Mesh::Box();
    manager->PlayParticle(0, {1, 0, 0});
    manager->SetParticleShape(0, mesh); // the next play of this frame needs a clone: it is made now
    ASSERT_EQ(Pool(0).particles.size(), 2u);
    ParticleSystem* next = Instance(0, 1);
    EXPECT_EQ(next->shape.type, ParticleSystem::ShapeType::Mesh);
    EXPECT_EQ(next->ShapeMesh(), mesh);
    EXPECT_NE(Instance(0, 0)->shape.type, ParticleSystem::ShapeType::Mesh);
    // This play takes the instance that was given the mesh, number 1, and moves the index to 2.
    // Setting the shape had made that instance without moving the index.
    manager->PlayParticle(0, {2, 0, 0});
    EXPECT_EQ(Pool(0).particleInd, 2);
    EXPECT_TRUE(Near(next->GetTransform().Position(), {2, 0, 0}));

    // A set scale lasts only until that instance plays.
    manager->SetParticleScale(1, {3, 3, 3});
    EXPECT_TRUE(Near(Instance(1, 0)->GetTransform().LocalScale(), {3, 3, 3}));
    // The short form of a play writes a scale of one, so it overwrites the scale set just before.
    // A scale that should be seen has to be passed with the play itself.
    manager->PlayParticle(1, {0, 0, 0});
    EXPECT_TRUE(Near(Instance(1, 0)->GetTransform().LocalScale(), {1, 1, 1}));
}

TEST_F(ParticleManagerTest, AnIndexOutsideTheTableIsReportedAndChangesNothing) {
    LogCapture log;
    // The errors are expected, so they are kept off the output; the capture still receives them.
    platform::Log::SetEcho(false);
    // 3 is the first index past the three effects, and -1 lies below the table. Setting a shape
    // checks its index in the same way as a play does.
    manager->PlayParticle(3, {1, 1, 1});
    manager->PlayParticle(-1, {1, 1, 1}, Vector3{0, 90, 0});
    manager->SetParticleShape(7, platform::Mesh::Box());
    platform::Log::SetEcho(true);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no effect 3"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no effect -1"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no effect 7"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Pool(i).particles.size(), 1u);
}

// A destroyed source cannot be cloned: the play ends quietly, and later frames still work.
TEST_F(ParticleManagerTest, AnEffectWhoseSourceIsGoneEndsThePlayQuietly) {
    platform::Destroy(&Instance(1, 0)->GetSceneObject());
    RunFrames(1);
    manager->PlayParticle(1, {1, 0, 0});
    manager->PlayParticle(1, {2, 0, 0});
    // The dead entry stays in the list and no clone is added, although two plays were asked for.
    EXPECT_EQ(Pool(1).particles.size(), 1u);
    RunFrames(1);
    manager->PlayParticle(0, {1, 0, 0});
    EXPECT_TRUE(Instance(0, 0)->IsPlaying());
}

// The island's table: five effects in the game's order, each bursting where it is played, and a
// reloaded scene's manager taking over.
class IslandEffectsTest : public testing_support::GameFixture {};

TEST_F(IslandEffectsTest, TheIslandHoldsTheFiveEffectsInTheGamesOrderAndEachBursts) {
    ASSERT_TRUE(StartIsland());
    ParticleManager* manager = ParticleManager::instance.Get();
    ASSERT_NE(manager, nullptr);
    const char* names[] = {content::EffectNames::ENEMY_DEATH, content::EffectNames::GUN_SHOT,
                           content::EffectNames::TREE_HIT, content::EffectNames::BULLET_HIT,
                           content::EffectNames::DISPOSE};
    // An assertion, since the loop below uses the same index for the table and for the names.
    ASSERT_EQ(manager->particless.size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        ParticleManager::ParticlePool& pool = manager->particless[i];
        EXPECT_EQ(pool.particleName, names[i]);
        // The effect's source is watched directly. Each effect is played once, so the play uses
        // the first instance, which is the source.
        ParticleSystem* system = pool.particle.Get();
        ASSERT_NE(system, nullptr);
        EXPECT_FALSE(system->IsPlaying()) << "effects wait to be played";
        // The places lie 3 apart along x, so a burst left at a neighbour's place cannot pass the
        // limit of 1 below.
        const Vector3 at{static_cast<float>(i) * 3, 1, 2};
        manager->PlayParticle(static_cast<int>(i), at, Quaternion::Identity(), Vector3::One());
        RunFrames(1);
        ASSERT_GT(system->ParticleCount(), 0);
        const Vector3 p = system->WorldPosition(system->Particles()[0]);
        EXPECT_LT((p - at).Magnitude(), 1.0f) << "a fresh burst starts where it was played";
    }
    // Each is short: a few seconds later nothing is left of them.
    RunFrames(180);
    for (ParticleManager::ParticlePool& pool : manager->particless)
        EXPECT_FALSE(pool.particle->IsAlive());

    // A raw pointer would not show that its object is gone. This reference turns false once the
    // old manager is destroyed with its scene.
    const platform::Ref<ParticleManager> old = manager;
    RestartIsland();
    EXPECT_FALSE(old) << "the manager belongs to its scene";
    ASSERT_TRUE(ParticleManager::instance) << "the reloaded scene's manager takes over";
    EXPECT_EQ(ParticleManager::instance->particless.size(), std::size(names));
}

} // namespace
