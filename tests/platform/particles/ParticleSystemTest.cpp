/*
 * Runs ParticleSystem through real engine frames of 0.1 seconds and compares counts, ages,
 * positions and colours with numbers worked out by hand. A test typically has MakeSystem build a
 * quiet emitter, overrides a few settings in a lambda, then creates particles with Frames or Emit
 * and reads them back through Particles(). Timing differs between the two: a particle emitted by a
 * frame ends that frame at age 0, so n frames leave the oldest at (n - 1) * 0.1, while one made by
 * Emit between frames reaches n * 0.1. Tests that loop over cases share one engine, so they
 * destroy each system before the next.
 */
#include "platform/render/ParticleSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/geometry/Mesh.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace platform;
using testing_support::Near;

namespace {

// Long enough that a frame count reads directly as tenths of a second: 25 frames are 2.5 seconds.
constexpr float DT = 0.1f;
using Configure = std::function<void(ParticleSystem&)>;

// An emitter that starts at the origin, moves its particles along +z at 1 unit/s and lives long,
// so each case only states what it is about.
class ParticleFixture : public ::testing::Test {
protected:
    Engine engine;
    // Declared after the engine, so it is destroyed first, while the engine still exists.
    LogCapture log;

    void SetUp() override {
        Log::SetEcho(false);
        // A fixed seed makes the random shapes and counts repeat from run to run, so the range
        // checks cannot fail now and then.
        Random::InitState(1234);
    }
    void TearDown() override { Log::SetEcho(true); }

    ParticleSystem* MakeSystem(const Configure& configure, Transform* parent = nullptr,
                               const char* name = "fx") {
        // The defaults and then the lambda are applied inside the batch, so a test overrides just
        // what it names, and playOnAwake has its final value before the batch closes.
        engine.GetScene().BeginBatch();
        SceneObject* object = SceneObject::Create(name, parent);
        auto* system = object->AddComponent<ParticleSystem>();
        system->rateOverTime = 0;
        system->startLifetime = 10;
        system->startSpeed = 1;
        system->shape.type = ParticleSystem::ShapeType::Box;
        // A box of no size puts every start point exactly on the emitter, which is what lets
        // positions be compared with exact values.
        system->shape.boxSize = Vector3::Zero();
        // Far longer than the fixture's short runs and not looping, so a burst at time 0 fires
        // once unless a case shortens the cycle.
        system->duration = 100;
        system->looping = false;
        configure(*system);
        engine.GetScene().EndBatch();
        return system;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine.RunFrame(DT);
    }
};

} // namespace

// ---- Emission ------------------------------------------------------------------------------------

struct EmissionCase {
    const char* name;
    Configure configure;
    int frames;
    // Both ends are inclusive. They are equal where the count is certain and differ only for the
    // random burst.
    int expectedMin, expectedMax;
};

TEST_F(ParticleFixture, EmissionCountsAfterFrames) {
    using Burst = ParticleSystem::Burst;
    // The default lifetime of 10 seconds outlasts the longest case here, 30 frames or 3 seconds,
    // so no particle dies and the final count equals the number emitted.
    const std::vector<EmissionCase> cases = {
        {"burst at start fires on the first frame",
         [](ParticleSystem& s) {
             s.bursts = {Burst{0, 30}};
         },
         1, 30, 30},
        {"later burst waits for its time",
         [](ParticleSystem& s) {
             // Five frames end at 0.5, just short of the burst. A time between two frame ends
             // keeps rounding in the summed 0.1 steps from deciding the result.
             s.bursts = {Burst{0.55f, 7}};
         },
         5, 0, 0},
        {"later burst fires once its time passes",
         [](ParticleSystem& s) {
             // The sixth frame covers 0.5 to 0.6, which contains 0.55.
             s.bursts = {Burst{0.55f, 7}};
         },
         6, 7, 7},
        {"repeated burst fires every interval",
         [](ParticleSystem& s) {
             // Count 4, three times, 0.25 apart: it fires at 0, 0.25 and 0.5 for 3 * 4 = 12. The
             // run goes on to 1.0, so a fourth firing at 0.75 would show as 16.
             s.bursts = {Burst{0, 4, 3, 0.25f}};
         },
         10, 12, 12},
        {"random burst count stays in its range",
         [](ParticleSystem& s) {
             s.bursts = {Burst{0, ParticleSystem::MinMax(5, 10)}};
         },
         1, 5, 10},
        {"maxParticles caps a burst",
         [](ParticleSystem& s) {
             // The cap trims the burst rather than refusing it: 20 of the 50 are still emitted.
             s.maxParticles = 20;
             s.bursts = {Burst{0, 50}};
         },
         1, 20, 20},
        {"rate over time emits per second", [](ParticleSystem& s) { s.rateOverTime = 10; }, 20, 20, 20},
        {"looping refires bursts each cycle",
         [](ParticleSystem& s) {
             // 25 frames are 2.5 seconds, so cycles start at 0, 1 and 2 and give 3 * 5 = 15.
             // Ending in mid-cycle keeps the check away from a cycle boundary.
             s.duration = 1;
             s.looping = true;
             s.bursts = {Burst{0, 5}};
         },
         25, 15, 15},
        {"one-shot stops emitting after its duration",
         [](ParticleSystem& s) {
             // The first second gives 10 * 1 = 10 particles; the two seconds after it must add
             // none.
             s.duration = 1;
             s.rateOverTime = 10;
         },
         30, 10, 10},
    };
    for (const EmissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem* system = MakeSystem(c.configure);
        Frames(c.frames);
        EXPECT_GE(system->ParticleCount(), c.expectedMin);
        EXPECT_LE(system->ParticleCount(), c.expectedMax);
        // The extra frame lets the destroyed system leave the engine before the next case adds its
        // own.
        Destroy(&system->GetSceneObject());
        Frames(1);
    }
}

TEST_F(ParticleFixture, BurstParticlesAgeAndDieAfterTheirLifetime) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.duration = 0.5f;
        s.startLifetime = 1;
        s.bursts = {ParticleSystem::Burst{0, 12}};
    });
    Frames(1);
    ASSERT_EQ(system->ParticleCount(), 12);
    EXPECT_FLOAT_EQ(system->Particles()[0].age, 0);
    EXPECT_FLOAT_EQ(system->Particles()[0].lifetime, 1);

    Frames(5);
    // Six frames so far, and the first one left the age at 0, so five steps count: 5 * 0.1 = 0.5.
    // At speed 1 the particle has moved just as far.
    EXPECT_NEAR(system->Particles()[0].age, 0.5f, 1e-4f);
    EXPECT_TRUE(Near(system->Particles()[0].position, {0, 0, 0.5f}));
    // The 0.5 second cycle is over by now, yet the system counts as playing while its particles
    // live.
    EXPECT_TRUE(system->IsPlaying());

    Frames(4); // age 0.9
    EXPECT_EQ(system->ParticleCount(), 12);
    // The checks sit at 0.9 and 1.1, either side of the lifetime of 1. At exactly 1.0 the rounding
    // of the summed steps would decide.
    Frames(2); // age 1.1
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsAlive());
}

TEST_F(ParticleFixture, OneShotStopsPlayingOnlyOnceItsParticlesAreGone) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.duration = 0.5f;
        s.startLifetime = 1;
        s.bursts = {ParticleSystem::Burst{0, 3}};
    });
    // After seven frames the clock is at 0.7 and the particles are 0.6 old. Emission ends with the
    // cycle, but playing ends only when the last particle dies.
    Frames(7); // past the duration, particles still alive
    EXPECT_FALSE(system->IsEmitting());
    EXPECT_TRUE(system->IsPlaying());
    EXPECT_EQ(system->ParticleCount(), 3);
    // Twelve frames in all bring the age to 1.1, past the lifetime.
    Frames(5);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsPlaying());
    EXPECT_FALSE(system->IsAlive());
}

// ---- Over lifetime -------------------------------------------------------------------------------

TEST_F(ParticleFixture, ColourAndSizeFollowTheirCurvesByAge) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.playOnAwake = false;
        // With a lifetime of 1, age in seconds equals the fraction of life at which the curves are
        // read.
        s.startLifetime = 1;
        s.startSize = 2;
        s.startColor = Color(1, 1, 1, 0.5f); // tints whatever the gradient gives
        s.colorOverLifetime.keys = {{0, Color::Red()}, {0.5f, Color::Green()}, {1, Color(0, 0, 1, 0)}};
        s.sizeOverLifetime.keys = {{0, 1}, {1, 0}};
    });
    system->Emit(1);
    ASSERT_EQ(system->ParticleCount(), 1);

    struct AgeCase {
        float step; // frame length that brings the particle to `age`
        float age;
        Color color;
        float size;
    };
    // At 0.25 the gradient is halfway from red to green, (0.5, 0.5, 0, 1), and the tint halves its
    // alpha. At 0.75 it is halfway to the transparent blue, so the alpha is 0.5 * 0.5 = 0.25. Size
    // is 2 * (1 - age), giving 1.5, 1 and 0.5.
    const std::vector<AgeCase> ages = {
        {0.25f, 0.25f, Color(0.5f, 0.5f, 0, 0.5f), 1.5f},
        {0.25f, 0.5f, Color(0, 1, 0, 0.5f), 1.0f},
        {0.25f, 0.75f, Color(0, 0.5f, 0.5f, 0.25f), 0.5f},
    };
    // Used only before the next frame. The loop takes a new reference each time, since a frame may
    // change the vector this one points into.
    const Particle& born = system->Particles()[0];
    EXPECT_TRUE(Near(born.color, Color(1, 0, 0, 0.5f)));
    EXPECT_FLOAT_EQ(born.size, 2);
    for (const AgeCase& c : ages) {
        SCOPED_TRACE(c.age);
        engine.RunFrame(c.step);
        ASSERT_EQ(system->ParticleCount(), 1);
        const Particle& p = system->Particles()[0];
        EXPECT_NEAR(p.age, c.age, 1e-5f);
        EXPECT_TRUE(Near(p.color, c.color));
        EXPECT_NEAR(p.size, c.size, 1e-5f);
    }
}

TEST_F(ParticleFixture, SpeedMultiplierAndGravityShapeTheFlight) {
    ParticleSystem* slow = MakeSystem([](ParticleSystem& s) {
        s.playOnAwake = false;
        s.startSpeed = 10;
        // Equal keys make the multiplier 0.5 at every age, so the lifetime does not enter the
        // result.
        s.speedOverLifetime.keys = {{0, 0.5f}, {1, 0.5f}};
    });
    ParticleSystem* falling = MakeSystem([](ParticleSystem& s) {
        s.playOnAwake = false;
        s.startSpeed = 0;
        s.gravityModifier = 1;
        s.simulationSpace = ParticleSystem::SimulationSpace::World;
    });
    slow->Emit(1);
    falling->Emit(1);
    Frames(10);
    // Ten frames are one second, and 10 * 0.5 * 1 = 5.
    EXPECT_TRUE(Near(slow->Particles()[0].position, {0, 0, 5}));
    // Velocity changes before the move in each step: y = -g * dt^2 * (1 + 2 + ... + 10).
    EXPECT_NEAR(falling->Particles()[0].velocity.y, -ParticleSystem::GRAVITY, 1e-3f);
    // The sum is 55 and dt^2 is 0.01, hence 0.55. The continuous formula would give 0.5, so moving
    // before the velocity update, or integrating exactly, would fail here.
    EXPECT_NEAR(falling->Particles()[0].position.y, -ParticleSystem::GRAVITY * 0.55f, 1e-3f);
}

TEST(ParticleCurves, EvaluateBetweenAndBeyondKeys) {
    ParticleSystem::Curve empty;
    // A curve without keys yields 1, the neutral factor for a multiplier.
    EXPECT_FLOAT_EQ(empty.Evaluate(0.3f), 1);
    // Two keys at 0.6 make a jump. At 0.6 itself the earlier key wins with 4, while just after it
    // the curve starts from 10, so 0.8 is halfway from 10 to 0, or 5. Before the first key and
    // after the last, the end values hold: 2 at t = 0 and 0 at t = 2.
    ParticleSystem::Curve curve{{{0.2f, 2}, {0.6f, 4}, {0.6f, 10}, {1, 0}}};
    struct Case {
        float t, expected;
    };
    for (Case c : std::vector<Case>{{0, 2}, {0.2f, 2}, {0.4f, 3}, {0.6f, 4}, {0.8f, 5}, {1, 0}, {2, 0}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f);
    }
    ParticleSystem::Gradient gradient{{{0, Color::Black()}, {1, Color::White().WithAlpha(0)}}};
    EXPECT_TRUE(Near(gradient.Evaluate(0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f)));
    // White is the neutral tint, so an empty gradient leaves the start colour as it is.
    EXPECT_TRUE(Near(ParticleSystem::Gradient{}.Evaluate(0.5f), Color::White()));
}

// ---- Simulation space ----------------------------------------------------------------------------

TEST_F(ParticleFixture, WorldParticlesStayBehindAMovingEmitterLocalOnesFollowIt) {
    struct SpaceCase {
        ParticleSystem::SimulationSpace space;
        // What Particle::position holds, in the system's own space. The world position beside it
        // is what WorldPosition makes of that value.
        Vector3 storedAfterMove;
        Vector3 worldAfterMove;
    };
    // Emitter at (1,0,0) emits one still particle, then moves to (5,0,0) and turns 90 degrees.
    const std::vector<SpaceCase> cases = {
        {ParticleSystem::SimulationSpace::World, {1, 0, 0}, {1, 0, 0}},
        {ParticleSystem::SimulationSpace::Local, {0, 0, 0}, {5, 0, 0}},
    };
    for (const SpaceCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.space));
        ParticleSystem* system = MakeSystem([&](ParticleSystem& s) {
            s.playOnAwake = false;
            // Without speed, the only thing that can shift a particle is the emitter's own move.
            s.startSpeed = 0;
            s.simulationSpace = c.space;
        });
        Transform& transform = system->GetTransform();
        transform.SetPosition({1, 0, 0});
        system->Emit(1);
        Frames(1);
        transform.SetPosition({5, 0, 0});
        transform.SetRotation(Quaternion::Euler(0, 90, 0));
        Frames(3);
        ASSERT_EQ(system->ParticleCount(), 1);
        EXPECT_TRUE(Near(system->Particles()[0].position, c.storedAfterMove));
        // For the local case the stored point is the emitter's origin, so its turn has no effect
        // and the world position is simply the new place, (5, 0, 0).
        EXPECT_TRUE(Near(system->WorldPosition(system->Particles()[0]), c.worldAfterMove));
        Destroy(&system->GetSceneObject());
        Frames(1);
    }
}

TEST_F(ParticleFixture, WorldEmissionStartsAtTheEmitterAndFliesAlongItsForward) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.playOnAwake = false;
        s.startSpeed = 2;
        s.simulationSpace = ParticleSystem::SimulationSpace::World;
        s.shape.offset = {0, 0, 1}; // one unit along the emitter's forward
    });
    // Placed before Emit, because a world-space particle takes its position and direction from the
    // emitter at the moment it is emitted.
    system->GetTransform().SetPosition({3, 1, 0});
    system->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0)); // forward is now +x
    system->Emit(1);
    const Particle& p = system->Particles()[0];
    // The turn carries the offset (0, 0, 1) to (1, 0, 0), and (3, 1, 0) plus that is (4, 1, 0). No
    // frame has run, so this is the pure start point.
    EXPECT_TRUE(Near(p.position, {4, 1, 0}));
    EXPECT_TRUE(Near(p.velocity, {2, 0, 0}));
}

TEST_F(ParticleFixture, ShapesKeepStartPointsAndDirectionsInBounds) {
    using Type = ParticleSystem::ShapeType;
    struct ShapeCase {
        Type type;
        std::function<void(const Particle&)> check;
    };
    const std::vector<ShapeCase> cases = {
        {Type::Sphere,
         [](const Particle& p) {
             EXPECT_LE(p.position.Magnitude(), 2.0f + 1e-4f);
             // Directions are unit length and the fixture's speed is 1, so the velocity's length
             // is 1 too.
             EXPECT_NEAR(p.velocity.Magnitude(), 1, 1e-4f);
         }},
        {Type::Hemisphere,
         [](const Particle& p) {
             EXPECT_LE(p.position.Magnitude(), 2.0f + 1e-4f);
             // The half ball opens along +z, so no particle may head backwards.
             EXPECT_GE(p.velocity.z, 0);
         }},
        {Type::Cone,
         [](const Particle& p) {
             // Start points lie in the base disc at z = 0; the angle spreads the directions only.
             EXPECT_NEAR(p.position.z, 0, 1e-5f);
             EXPECT_LE(p.position.XY().Magnitude(), 2.0f + 1e-4f);
             // Within 30 degrees of the axis.
             EXPECT_GE(p.velocity.z, std::cos(30 * Mathf::Deg2Rad) - 1e-4f);
         }},
        {Type::Box,
         [](const Particle& p) {
             // Bounds are half of the full size {1, 2, 3}, as the box is centred on the emitter.
             EXPECT_LE(std::abs(p.position.x), 0.5f);
             EXPECT_LE(std::abs(p.position.y), 1.0f);
             EXPECT_LE(std::abs(p.position.z), 1.5f);
             EXPECT_TRUE(Near(p.velocity, {0, 0, 1}));
         }},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ParticleSystem* system = MakeSystem([&](ParticleSystem& s) {
            s.playOnAwake = false;
            s.shape.type = c.type;
            s.shape.radius = 2;
            s.shape.angle = 30;
            s.shape.boxSize = {1, 2, 3};
        });
        system->Emit(200);
        // Stops here if too few were emitted; otherwise the loop below could pass having checked
        // little or nothing.
        ASSERT_EQ(system->ParticleCount(), 200);
        for (const Particle& p : system->Particles())
            c.check(p);
        Destroy(&system->GetSceneObject());
        Frames(1);
    }
}

// ---- Mesh shape ----------------------------------------------------------------------------------

namespace {
struct Triangle {
    Vector3 a, b, c;
    // The winding decides which way this points: swapping b and c flips it, and with it the
    // direction the tests expect particles to fly.
    Vector3 Normal() const { return Vector3::Cross(b - a, c - a).Normalized(); }
    // Point on the triangle's plane and inside its edges.
    bool Holds(const Vector3& p) const {
        // The normal has unit length, so the dot product is the real distance from the plane.
        if (std::abs(Vector3::Dot(p - a, Normal())) > 1e-4f) return false;
        const Vector3 n = Vector3::Cross(b - a, c - a);
        auto inside = [&](Vector3 from, Vector3 to) {
            // For a point on the inner side of an edge, this cross product points the same way as
            // n. The small negative limit admits points lying on the edge itself.
            return Vector3::Dot(Vector3::Cross(to - from, p - from), n) >= -1e-5f;
        };
        return inside(a, b) && inside(b, c) && inside(c, a);
    }
};

std::shared_ptr<Mesh> MeshOf(const std::vector<Triangle>& triangles) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "emitter";
    for (const Triangle& t : triangles) {
        for (const Vector3& v : {t.a, t.b, t.c}) {
            // The index is the vertex count before the push, so this line must come first. Nothing
            // is shared between triangles: the second one gets 3, 4 and 5.
            mesh->indices.push_back(static_cast<uint32_t>(mesh->vertices.size()));
            mesh->vertices.push_back(v);
        }
    }
    return mesh;
}
} // namespace

TEST_F(ParticleFixture, MeshShapeEmitsFromTheTrianglesByArea) {
    // A unit-area triangle on the floor and a three-times larger one standing up, away from it.
    const Triangle floor{{0, 0, 0}, {0, 0, 1}, {2, 0, 0}};
    // The edges (0, 3, 0) and (0, 0, 2) have the cross product (6, 0, 0), so the area is 3 and the
    // normal is +x. The floor's gives (0, 2, 0): area 1, normal +y.
    const Triangle wall{{5, 0, 3}, {5, 3, 3}, {5, 0, 5}};
    ParticleSystem* system = MakeSystem([&](ParticleSystem& s) {
        s.playOnAwake = false;
        // The cap must allow the whole sample, or Emit would be cut short and the area shares
        // could not be judged.
        s.maxParticles = 2000;
        s.SetShapeMesh(MeshOf({floor, wall}));
        s.simulationSpace = ParticleSystem::SimulationSpace::World;
    });
    // The emitter is moved and turned: particles must land on the mesh where the emitter puts it.
    Transform& transform = system->GetTransform();
    transform.SetPosition({10, 0, -2});
    transform.SetRotation(Quaternion::Euler(0, 45, 0));
    system->Emit(2000);
    ASSERT_EQ(system->ParticleCount(), 2000);

    int onFloor = 0, onWall = 0;
    for (const Particle& p : system->Particles()) {
        // Particles are stored in world space here, so they are taken back into the emitter's
        // space, where the two triangles were defined.
        const Vector3 local = transform.InverseTransformPoint(p.position);
        const Vector3 localVelocity = transform.InverseTransformDirection(p.velocity);
        if (floor.Holds(local)) {
            ++onFloor;
            EXPECT_TRUE(Near(localVelocity, floor.Normal()));
        } else if (wall.Holds(local)) {
            ++onWall;
            EXPECT_TRUE(Near(localVelocity, wall.Normal()));
        } else {
            ADD_FAILURE() << "particle at local (" << local.x << ", " << local.y << ", " << local.z
                          << ") is on neither triangle";
        }
    }
    EXPECT_EQ(onFloor + onWall, 2000);
    // Choosing triangles evenly instead of by area would give about 1000. The spread of a fair
    // draw of 2000 at one in four is about 19, so a margin of 100 leaves ample room.
    EXPECT_GT(onFloor, 400); // a quarter of the area, so about 500
    EXPECT_LT(onFloor, 600);
}

TEST_F(ParticleFixture, BoxMeshEmitsOutwardFromItsFacesAndFollowsEdits) {
    auto box = Mesh::Box({2, 2, 2});
    ParticleSystem* system = MakeSystem([&](ParticleSystem& s) {
        s.playOnAwake = false;
        s.SetShapeMesh(box);
    });
    system->Emit(300);
    for (const Particle& p : system->Particles()) {
        const Vector3 a{std::abs(p.position.x), std::abs(p.position.y), std::abs(p.position.z)};
        EXPECT_NEAR(std::max(a.x, std::max(a.y, a.z)), 1, 1e-4f); // on a face
        // The box is centred on the emitter, so a velocity pointing away from the centre has a
        // positive dot product with the position.
        EXPECT_GT(Vector3::Dot(p.velocity, p.position), 0);
        // The velocity is the face normal: one axis, pointing the way the face looks.
        EXPECT_NEAR(p.velocity.Magnitude(), 1, 1e-4f);
        // A vector of length 1 has a component sum of 1 only when it lies along an axis; a full
        // diagonal would give about 1.73.
        EXPECT_NEAR(std::abs(p.velocity.x) + std::abs(p.velocity.y) + std::abs(p.velocity.z), 1, 1e-4f);
    }

    // Moved up by hand: once marked, emission follows without another SetShapeMesh.
    for (Vector3& v : box->vertices)
        v += Vector3{0, 10, 0};
    box->MarkModified();
    // The earlier particles sit between -1 and 1 and would fail the height check below. The moved
    // box spans 9 to 11.
    system->Clear();
    system->Emit(50);
    for (const Particle& p : system->Particles())
        EXPECT_GE(p.position.y, 9 - 1e-4f);
}

TEST_F(ParticleFixture, BrokenEmitterMeshesAreReportedAndNeverReadPast) {
    auto mesh = MeshOf({{{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}});
    // Each line adds a different fault to one good triangle. Together they make 10 indices: three
    // triples and one left over.
    mesh->indices.insert(mesh->indices.end(), {0, 1, 99}); // points past the vertices
    mesh->indices.insert(mesh->indices.end(), {0, 0, 0});  // no area
    mesh->indices.push_back(2);                            // not a whole triangle
    ParticleSystem* system = MakeSystem([&](ParticleSystem& s) {
        s.playOnAwake = false;
        s.SetShapeMesh(mesh);
    });
    // Nothing has been emitted yet, so these reports come from setting the mesh and not from the
    // first use of it.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "indices past its 3 vertices"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not a whole number of triangles"));
    system->Emit(50);
    for (const Particle& p : system->Particles())
        EXPECT_NEAR(p.position.y, 0, 1e-5f);

    // Emptied after it was set: particles start at the emitter instead of reading freed vertices.
    mesh->vertices.clear();
    system->Emit(5);
    EXPECT_TRUE(Near(system->Particles().back().position, {0, 0, 0}));

    // Having no mesh is reported but does not stop emission; particles then start at the emitter.
    system->SetShapeMesh(nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no emitter mesh"));
    system->Emit(1);
    EXPECT_TRUE(Near(system->Particles().back().position, {0, 0, 0}));
}

// ---- Playback ------------------------------------------------------------------------------------

TEST_F(ParticleFixture, PlayStopAndClear) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.playOnAwake = false;
        s.startLifetime = 1;
        s.rateOverTime = 10;
        s.bursts = {ParticleSystem::Burst{0, 5}};
    });
    Frames(3);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsPlaying());

    system->Play();
    Frames(1);
    // The burst's 5 plus 10 * 0.1 = 1 from the rate.
    EXPECT_EQ(system->ParticleCount(), 6); // the burst and one from the rate
    system->Play();                        // already playing: no second burst
    Frames(1);
    EXPECT_EQ(system->ParticleCount(), 7);

    system->Stop();
    // After an explicit Stop the system is no longer playing at once, although its particles live
    // on. A one-shot that runs out stays playing until they are gone.
    EXPECT_FALSE(system->IsPlaying());
    EXPECT_TRUE(system->IsAlive());
    Frames(5);
    EXPECT_EQ(system->ParticleCount(), 7); // no new ones, the old ones live on
    // Eleven frames after Stop the two groups are 1.2 and 1.1 old, both past the lifetime of 1.
    Frames(6);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsAlive());

    system->Play();
    Frames(2);
    EXPECT_EQ(system->ParticleCount(), 7); // a fresh cycle: the burst fired again
    // Clear drops the particles but keeps the clock. The next frame therefore adds only the rate's
    // 1; a restarted cycle would give 6.
    system->Clear();
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_TRUE(system->IsPlaying());
    Frames(1);
    EXPECT_EQ(system->ParticleCount(), 1); // emission went on

    system->Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsAlive());
}

TEST_F(ParticleFixture, DeactivationClearsAndReactivationReplays) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) { s.bursts = {ParticleSystem::Burst{0, 4}}; });
    Frames(2);
    ASSERT_EQ(system->ParticleCount(), 4);
    system->GetSceneObject().SetActive(false);
    // Checked without running a frame: deactivation clears at once.
    EXPECT_EQ(system->ParticleCount(), 0);
    EXPECT_FALSE(system->IsPlaying());
    system->GetSceneObject().SetActive(true);
    // The burst sits at time 0, so getting 4 again shows that the cycle restarted and did not
    // resume at 0.2.
    Frames(1);
    EXPECT_EQ(system->ParticleCount(), 4);
}

TEST_F(ParticleFixture, ChildSystemsFollowTheirParent) {
    ParticleSystem* parent = MakeSystem([](ParticleSystem& s) {
        s.playOnAwake = false;
        s.bursts = {ParticleSystem::Burst{0, 2}};
    });
    // This object has no particle system, so calls passed down from the parent must reach past it
    // to the grandchild.
    SceneObject* middle = SceneObject::Create("middle", &parent->GetTransform());
    ParticleSystem* grandchild = MakeSystem(
        [](ParticleSystem& s) {
            s.playOnAwake = false;
            s.bursts = {ParticleSystem::Burst{0, 3}};
        },
        &middle->GetTransform(), "sparks");

    parent->Play(false);
    EXPECT_FALSE(grandchild->IsPlaying());
    // Puts the parent back to an idle, empty state, so that the next Play starts a full cycle with
    // its burst.
    parent->Stop(false, ParticleSystem::StopBehavior::StopEmittingAndClear);

    parent->Play();
    EXPECT_TRUE(grandchild->IsPlaying());
    Frames(1);
    EXPECT_EQ(parent->ParticleCount(), 2);
    EXPECT_EQ(grandchild->ParticleCount(), 3);

    parent->Clear(false);
    EXPECT_EQ(grandchild->ParticleCount(), 3);
    parent->Stop(true, ParticleSystem::StopBehavior::StopEmitting);
    // The stop reaches the child, but with StopEmitting its three particles remain, and they alone
    // keep the parent's default IsAlive true.
    EXPECT_FALSE(grandchild->IsEmitting());
    EXPECT_TRUE(parent->IsAlive());
    EXPECT_FALSE(parent->IsAlive(false)); // only the child still has particles
    parent->Clear();
    EXPECT_EQ(grandchild->ParticleCount(), 0);
    EXPECT_FALSE(parent->IsAlive());
}

TEST_F(ParticleFixture, PrefabClonesPlayOnSpawnWithTheirOwnParticles) {
    SceneObject* prefab = Resources::CreateTemplate("fx/puff", "Puff");
    auto* templateSystem = prefab->AddComponent<ParticleSystem>();
    templateSystem->maxParticles = 50;
    // These systems do not go through MakeSystem, so the rate is switched off here to leave the
    // bursts as the only source of particles.
    templateSystem->rateOverTime = 0;
    templateSystem->looping = false;
    templateSystem->bursts = {ParticleSystem::Burst{0, 8}};
    SceneObject* spark = SceneObject::Create("Spark", &prefab->GetTransform());
    auto* childTemplate = spark->AddComponent<ParticleSystem>();
    childTemplate->playOnAwake = false;
    childTemplate->rateOverTime = 0;
    childTemplate->bursts = {ParticleSystem::Burst{0, 2}};

    SceneObject* a = Instantiate(*prefab, Vector3{1, 0, 0}, Quaternion::Identity());
    SceneObject* b = Instantiate(*prefab, Vector3{-1, 0, 0}, Quaternion::Identity());
    Frames(1);
    EXPECT_EQ(templateSystem->ParticleCount(), 0); // the master copy never plays
    auto* sa = a->GetComponent<ParticleSystem>();
    auto* sb = b->GetComponent<ParticleSystem>();
    EXPECT_EQ(sa->ParticleCount(), 8);
    EXPECT_EQ(sb->ParticleCount(), 8);
    // Separate buffers: clones sharing one would overwrite each other's particles.
    EXPECT_NE(sa->Particles().data(), sb->Particles().data());
    // The parent's play on spawn reaches the child, whose own playOnAwake is off.
    EXPECT_EQ(a->GetTransform().GetChild(0)->GetSceneObject().GetComponent<ParticleSystem>()->ParticleCount(),
              2);
    sa->Clear();
    EXPECT_EQ(sb->ParticleCount(), 8);
}

TEST_F(ParticleFixture, CloneOfALiveSystemStartsAfreshWhereItIs) {
    ParticleSystem* original = MakeSystem([](ParticleSystem& s) {
        s.simulationSpace = ParticleSystem::SimulationSpace::World;
        s.startSpeed = 0;
        s.bursts = {ParticleSystem::Burst{0, 3}, ParticleSystem::Burst{0.35f, 2}};
    });
    // The clock stands at 0.3, before the second burst at 0.35, so the original and its clone
    // differ clearly on the next frame.
    Frames(3);
    ASSERT_EQ(original->ParticleCount(), 3);
    SceneObject* clone = Instantiate(original->GetSceneObject(), Vector3{9, 0, 0}, Quaternion::Identity());
    auto* copy = clone->GetComponent<ParticleSystem>();
    EXPECT_EQ(copy->ParticleCount(), 0); // none of the original's particles, at the original's place
    // Settings are copied even though the running state is not.
    EXPECT_EQ(copy->bursts.size(), 2u);
    // This frame takes the original past 0.35, giving 3 + 2 = 5, while the clone fires its own
    // burst at time 0. A clone that inherited the clock would have emitted 2.
    Frames(1);
    ASSERT_EQ(copy->ParticleCount(), 3); // its own cycle, from the start
    EXPECT_TRUE(Near(copy->Particles()[0].position, {9, 0, 0}));
    EXPECT_EQ(original->ParticleCount(), 5);
}

TEST_F(ParticleFixture, SameSeedSameParticlesOtherSeedOthers) {
    auto run = [&](uint32_t seed) {
        // Seeded before the system is made, so every random draw it makes follows from the seed.
        Random::InitState(seed);
        ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
            s.shape.type = ParticleSystem::ShapeType::Cone;
            s.startSpeed = ParticleSystem::MinMax(1, 3);
            s.startSize = ParticleSystem::MinMax(0.5f, 1);
            s.startColor = ParticleSystem::MinMaxColor(Color::Red(), Color::Blue());
            s.rateOverTime = 30;
            s.bursts = {ParticleSystem::Burst{0, ParticleSystem::MinMax(5, 15)}};
        });
        Frames(10);
        // A copy, taken before the system that owns the particles is destroyed.
        std::vector<Particle> snapshot = system->Particles();
        Destroy(&system->GetSceneObject());
        Frames(1);
        return snapshot;
    };
    const auto first = run(99), again = run(99), other = run(100);
    // The loop indexes both lists by the first one's size, so unequal sizes must stop the test
    // here.
    ASSERT_EQ(first.size(), again.size());
    ASSERT_FALSE(first.empty());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].position, again[i].position);
        EXPECT_EQ(first[i].color, again[i].color);
        EXPECT_EQ(first[i].size, again[i].size);
    }
    EXPECT_NE(first[0].position, other[0].position);
}

TEST_F(ParticleFixture, SteadyEmissionReusesItsStorage) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.maxParticles = 64;
        s.looping = true;
        s.duration = 1;
        s.startLifetime = 0.5f;
        // 100 per second living 0.5 seconds holds about 50 alive. The burst of 20 would make 70,
        // which is over the cap of 64.
        s.rateOverTime = 100;
        s.bursts = {ParticleSystem::Burst{0.5f, 20}};
    });
    Frames(2);
    const Particle* storage = system->Particles().data();
    const size_t capacity = system->Particles().capacity();
    // Only about 20 particles exist after two frames, so room for 64 means the storage was
    // reserved ahead and not grown on demand.
    EXPECT_GE(capacity, 64u);
    int most = 0;
    for (int i = 0; i < 100; ++i) {
        Frames(1);
        most = std::max(most, system->ParticleCount());
        // The same address after each frame shows that births and deaths never moved the particles
        // to a new buffer.
        EXPECT_EQ(system->Particles().data(), storage);
    }
    EXPECT_EQ(system->Particles().capacity(), capacity);
    EXPECT_EQ(most, 64); // the burst on top of the stream hits the cap
}

TEST_F(ParticleFixture, BadSettingsAreReportedOnceAndStaySafe) {
    ParticleSystem* system = MakeSystem([](ParticleSystem& s) {
        s.duration = 0;
        s.looping = true;
        s.maxParticles = -5;
        s.rateOverTime = 10;
        s.sizeOverLifetime.keys = {{1, 0}, {0, 1}};
    });
    Frames(3);
    system->Simulate(1e6f); // a huge step over a tiny looping cycle must still return
    EXPECT_EQ(system->ParticleCount(), 0);
    // A single warning carries all three complaints checked below, and neither the later frames
    // nor Simulate repeats it.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "maxParticles is negative"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "duration is below"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "out of time order"));
}
