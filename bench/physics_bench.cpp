// What the joystick's per-step raycast and a proximity overlap cost on an island full of colliders, a
// tenth of them walking about between queries (what moved is brought up to date first, as each query
// does), and that a still scene allocates nothing.
#include "support/BulletWorld.h"
#include "support/CountingAllocator.h"
#include "support/Targets.h"

#include "content/Layers.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

#include <benchmark/benchmark.h>

#include <chrono>

#include <cmath>
#include <memory>
#include <vector>

using namespace platform;

namespace {

// A scene of one ground box and a grid of balls and boxes, built whole in the constructor so that
// set-up falls outside the timed loops. The engine is a member and so exists before the
// constructor's body runs, which the SceneObject::Create calls need: they take no engine argument.
struct Island {
    Engine engine;
    // Borrowed pointers to objects in the engine's scene. Nothing here destroys those objects, so
    // the pointers hold for as long as the struct is in use.
    std::vector<Transform*> movers;

    explicit Island(int colliders) {
        Log::SetEcho(false);
        // The benchmarks below build their masks from layer names, so the names are set up before
        // any of them asks for one.
        content::NameLayers();
        SceneObject* ground = SceneObject::Create("Ground");
        ground->SetLayer(content::GROUND_LAYER);
        ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
        for (int i = 0; i < colliders; ++i) {
            SceneObject* object = SceneObject::Create("Thing");
            // Odd i is a building and even i an enemy. The movers picked below are multiples of
            // 10, hence even, so a mask of Ground and Building never includes one: in those
            // queries the movers cost only the work of bringing them up to date.
            object->SetLayer(i % 2 ? content::BUILDING_LAYER : content::ENEMY_LAYER);
            // Spots lie 2 apart, with x and z running from -25 to 23, which gives 25 x 25 = 625 of
            // them. Beyond that they repeat: i = 625 lands on the spot of i = 0, so with 2,000
            // colliders up to four share one spot.
            object->GetTransform().SetPosition(
                {static_cast<float>(i % 25) * 2 - 25, 1, static_cast<float>(i / 25 % 25) * 2 - 25});
            // Two in three are balls. With radius 0.5 and centre at height 1 they just reach down
            // to 0.5, the top of the ground box.
            if (i % 3)
                object->AddComponent<SphereCollider>()->SetRadius(0.5f);
            else
                object->AddComponent<BoxCollider>();
            if (i % 10 == 0) movers.push_back(&object->GetTransform()); // enemies walking about
        }
    }
    // Expects a frame number that goes up by one per call. Odd frames shift the movers by +0.01
    // and even ones by -0.01, so they stay within a hundredth of their spots however many
    // iterations run, and the layout being queried does not drift.
    void Walk(int frame) {
        const float shift = (frame % 2 ? 0.01f : -0.01f);
        for (Transform* t : movers)
            t->Translate({shift, 0, 0}, true);
    }
};

void BM_JoystickRaycast(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    // The ray runs down the plane x = 0, between the columns at x = -1 and x = 1, whose balls
    // reach only to -0.5 and 0.5. It meets the ground's top at about z = -0.375 (11.5/12 of the
    // way to the origin), so more colliders mean more to search through, not a nearer ball.
    const Ray ray({0, 12, -9}, Vector3{0, -12, 9});
    const int mask = LayerMask::GetMask({"Ground", "Building"});
    RaycastHit hit;
    int frame = 0;
    for (auto _ : state) {
        // Walking is inside the timed loop on purpose: the figure is the move, the update it
        // causes and the query together. BM_StillRaycast gives the query without the first two.
        island.Walk(++frame);
        benchmark::DoNotOptimize(Physics::Raycast(ray, 1000, mask, hit));
    }
}
BENCHMARK(BM_JoystickRaycast)->Arg(0)->Arg(100)->Arg(500)->Arg(2000);

// The same ray over a world where nothing moves.
void BM_StillRaycast(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    const Ray ray({0, 12, -9}, Vector3{0, -12, 9});
    const int mask = LayerMask::GetMask({"Ground", "Building"});
    RaycastHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics::Raycast(ray, 1000, mask, hit));
}
BENCHMARK(BM_StillRaycast)->Arg(0)->Arg(500)->Arg(2000);

// One frame holding one physics step over a world where nothing moves.
void BM_StillFrame(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    for (auto _ : state)
        island.engine.RunFrame(0.02f);
}
BENCHMARK(BM_StillFrame)->Arg(0)->Arg(500)->Arg(2000);

void BM_BuildingOverlap(benchmark::State& state) {
    Island island(static_cast<int>(state.range(0)));
    // The query point (1, 1, 1) is the grid spot of i = 338, 963 and 1588, and the next spots are
    // 2 away. With 500 colliders only 338 stands there, an enemy that the mask leaves out; with
    // 2,000 the building 963 is there too.
    const int mask = LayerMask::GetMask({"Building"});
    std::vector<Collider*> found;
    // Reserved once and reused, so that growing the result vector is not part of the measured
    // query.
    found.reserve(64);
    int frame = 0;
    for (auto _ : state) {
        island.Walk(++frame);
        benchmark::DoNotOptimize(Physics::OverlapSphere({1, 1, 1}, 0.8f, mask, found));
    }
}
BENCHMARK(BM_BuildingOverlap)->Arg(100)->Arg(500)->Arg(2000);

// Queries and physics steps over a scene whose objects move but never change size.
void BM_SteadyStateAllocations(benchmark::State& state) {
    Island island(500);
    const Ray ray({0, 12, -9}, Vector3{0, -12, 9});
    RaycastHit hit;
    std::vector<Collider*> found;
    found.reserve(64);
    int frame = 0;
    for (int i = 0; i < 10; ++i) { // warm up every buffer
        island.Walk(++frame);
        island.engine.RunFrame(0.02f);
        Physics::Raycast(ray, 1000, LayerMask::EVERYTHING, hit);
        Physics::OverlapSphere({1, 1, 1}, 3, LayerMask::EVERYTHING, found);
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        bench::AllocationScope scope;
        island.Walk(++frame);
        island.engine.RunFrame(0.02f);
        Physics::Raycast(ray, 1000, LayerMask::EVERYTHING, hit);
        Physics::OverlapSphere({1, 1, 1}, 3, LayerMask::EVERYTHING, found);
        allocations += scope.Count();
    }
    const double perFrame = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = benchmark::Counter(perFrame);
    bench::Target("physics: allocations per steady frame (queries and a step over 500 colliders) 0",
                  allocations == 0, bench::Format("%.3f per frame", perFrame));
}
BENCHMARK(BM_SteadyStateAllocations);

// 200 loose pieces dropped in a heap and a kinematic character walking a circle through it: 100 steps
// (2 s) while they fall, collide and settle, through the engine (bodies, write-back, events) and the
// same bodies stepped in Bullet directly with their placements read out. Compare the two side by side.
constexpr int PIECES = 200;
constexpr int STEPS = 100;
constexpr float STEP = 0.02f;

// Two layers of 10 x 10, 0.7 apart; the pieces are 0.5 across, so they start with gaps of 0.2. For
// i = 123: x = 3 * 0.7 - 3.5 = -1.4, y = 0.5 + 0.7 = 1.2, z = 2 * 0.7 - 3.5 = -2.1. Both the
// engine's run and the Bullet run start from here, which keeps their work comparable.
Vector3 PieceStart(int i) {
    return {static_cast<float>(i % 10) * 0.7f - 3.5f, 0.5f + static_cast<float>(i / 100) * 0.7f,
            static_cast<float>(i / 10 % 10) * 0.7f - 3.5f};
}
// One radian per second on a circle of radius 3, so 100 steps cover about 2 radians, roughly a
// third of the way round. The height 0.9 is half the character's 1.8, which puts its underside on
// the ground at 0.
Vector3 CharacterAt(int step) {
    const float angle = static_cast<float>(step) * STEP;
    return {std::cos(angle) * 3, 0.9f, std::sin(angle) * 3};
}

using WallClock = std::chrono::steady_clock;

// Where the static colliders of the cases with statics stand: small boxes on the ground in a grid a
// metre apart, on all of the ground but the middle, where the heap is and the character walks (and
// what the character pushes out of the heap stays clear of them).
constexpr int STATICS = 2000;
constexpr float STATIC_SIZE = 0.5f, CLEAR = 8;
// Steps of the world with only the character in it before the pieces come, in every run: a world
// whose statics were just added spends its first hundred steps sorting them into Bullet's tree of
// things that stand still, and the scene the case stands for was loaded long before.
constexpr int SETTLE_STEPS = 100;
Vector3 StaticAt(int i) {
    for (int cell = 0, found = 0;; ++cell) {
        const float x = static_cast<float>(cell % 60) - 29.5f, z = static_cast<float>(cell / 60) - 29.5f;
        if (std::abs(x) < CLEAR && std::abs(z) < CLEAR) continue;
        if (found++ == i) return {x, STATIC_SIZE / 2, z};
    }
}

// The engine's run: wall time of the steps alone, set-up and tear-down left out.
WallClock::duration PiecesThroughTheEngine(int statics) {
    auto engine = std::make_unique<Engine>();
    SceneObject* ground = SceneObject::Create("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
    for (int i = 0; i < statics; ++i) {
        SceneObject* rock = SceneObject::Create("Rock");
        rock->GetTransform().SetPosition(StaticAt(i));
        rock->AddComponent<BoxCollider>()->SetSize(Vector3::One() * STATIC_SIZE);
    }
    SceneObject* character = SceneObject::Create("Character");
    character->GetTransform().SetPosition(CharacterAt(0));
    character->AddComponent<BoxCollider>()->SetSize({0.6f, 1.8f, 0.6f});
    character->AddComponent<Rigidbody>()->SetKinematic(true);
    for (int step = 0; step < SETTLE_STEPS; ++step)
        engine->RunFrame(STEP);
    for (int i = 0; i < PIECES; ++i) {
        SceneObject* piece = SceneObject::Create("Piece");
        piece->GetTransform().SetPosition(PieceStart(i));
        piece->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        piece->AddComponent<Rigidbody>();
    }
    PhysicsWorld::Get().SyncColliders();
    const auto start = WallClock::now();
    for (int step = 0; step < STEPS; ++step) {
        character->GetTransform().SetPosition(CharacterAt(step));
        engine->RunFrame(STEP);
    }
    const auto spent = WallClock::now() - start;
    engine.reset();
    return spent;
}

// The same bodies in Bullet directly, their placements read out as the engine reads them back.
// The statics as a plain Bullet program adds them: collision objects with the static filter.
WallClock::duration PiecesInBulletDirectly(int statics) {
    bench::BulletWorld physics;
    btDiscreteDynamicsWorld& world = physics.world;
    btBoxShape groundShape({30, 0.5f, 30}), pieceShape({0.25f, 0.25f, 0.25f}),
        characterShape({0.3f, 0.9f, 0.3f}), rockShape(btVector3(1, 1, 1) * STATIC_SIZE / 2);
    btCollisionObject groundObject;
    groundObject.setCollisionShape(&groundShape);
    groundObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
    world.addCollisionObject(&groundObject, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    std::vector<std::unique_ptr<btCollisionObject>> rocks;
    for (int i = 0; i < statics; ++i) {
        const Vector3 p = StaticAt(i);
        rocks.push_back(std::make_unique<btCollisionObject>());
        rocks.back()->setCollisionShape(&rockShape);
        rocks.back()->setWorldTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
        world.addCollisionObject(rocks.back().get(), btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    btRigidBody character(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &characterShape));
    character.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
    character.setActivationState(DISABLE_DEACTIVATION);
    const Vector3 c0 = CharacterAt(0);
    character.setWorldTransform(btTransform(btQuaternion::getIdentity(), {c0.x, c0.y, c0.z}));
    world.addRigidBody(&character);
    for (int step = 0; step < SETTLE_STEPS; ++step)
        world.stepSimulation(STEP, 0);
    std::vector<std::unique_ptr<btRigidBody>> pieces;
    btVector3 inertia;
    pieceShape.calculateLocalInertia(1, inertia);
    for (int i = 0; i < PIECES; ++i) {
        const Vector3 p = PieceStart(i);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &pieceShape, inertia);
        info.m_startWorldTransform.setOrigin({p.x, p.y, p.z});
        pieces.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(pieces.back().get());
    }
    std::vector<btTransform> placements(PIECES);
    const auto start = WallClock::now();
    for (int step = 0; step < STEPS; ++step) {
        const Vector3 c = CharacterAt(step);
        character.setWorldTransform(btTransform(btQuaternion::getIdentity(), {c.x, c.y, c.z}));
        world.stepSimulation(STEP, 0);
        for (int i = 0; i < PIECES; ++i)
            if (pieces[static_cast<size_t>(i)]->isActive())
                placements[static_cast<size_t>(i)] = pieces[static_cast<size_t>(i)]->getWorldTransform();
    }
    benchmark::DoNotOptimize(placements.data());
    const auto spent = WallClock::now() - start;
    for (auto& piece : pieces)
        world.removeRigidBody(piece.get());
    world.removeRigidBody(&character);
    for (auto& rock : rocks)
        world.removeCollisionObject(rock.get());
    world.removeCollisionObject(&groundObject);
    return spent;
}
WallClock::duration PiecesThroughTheEngine() {
    return PiecesThroughTheEngine(0);
}
WallClock::duration PiecesInBulletDirectly() {
    return PiecesInBulletDirectly(0);
}

void SetStepCounter(benchmark::State& state) {
    // The flags multiply STEPS by the iterations, divide by the measured time and invert the
    // result, giving seconds per step: an iteration of 50 ms becomes 0.5 ms.
    state.counters["per_step"] =
        benchmark::Counter(static_cast<double>(STEPS),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PiecesStepEngine(benchmark::State& state) {
    Log::SetEcho(false);
    // Manual time, because each iteration builds and tears down a whole world that must not count;
    // only the duration returned is reported.
    for (auto _ : state)
        state.SetIterationTime(std::chrono::duration<double>(PiecesThroughTheEngine()).count());
    SetStepCounter(state);
}
BENCHMARK(BM_PiecesStepEngine)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PiecesStepBulletDirect(benchmark::State& state) {
    for (auto _ : state)
        state.SetIterationTime(std::chrono::duration<double>(PiecesInBulletDirectly()).count());
    SetStepCounter(state);
}
BENCHMARK(BM_PiecesStepBulletDirect)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both, alternating run by run so that the machine's state weighs on each alike; the ratio is the
// figure the target is about (engine at most 1.3x Bullet directly). Wall time per physics step.
template <WallClock::duration (*Engine)(), WallClock::duration (*Direct)()>
void SideBySide(benchmark::State& state, int steps, const char* target) {
    Log::SetEcho(false);
    WallClock::duration engine{}, direct{};
    for (auto _ : state) {
        engine += Engine();
        direct += Direct();
    }
    const double runs = static_cast<double>(state.iterations());
    auto perStepUs = [runs, steps](WallClock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / runs / steps;
    };
    state.counters["engine_us_per_step"] = perStepUs(engine);
    state.counters["direct_us_per_step"] = perStepUs(direct);
    const double ratio = direct.count() > 0 ? static_cast<double>(engine.count()) / direct.count() : 0;
    state.counters["ratio"] = ratio;
    bench::Target(target, ratio <= 1.3,
                  bench::Format("%.2fx: engine %.1f us per step, Bullet directly %.1f us", ratio,
                                perStepUs(engine), perStepUs(direct)));
}

void BM_PiecesEngineOverBulletDirect(benchmark::State& state) {
    SideBySide<PiecesThroughTheEngine, PiecesInBulletDirectly>(
        state, STEPS, "physics: 200 pieces and a kinematic character, engine at most 1.3x Bullet directly");
}
BENCHMARK(BM_PiecesEngineOverBulletDirect)->Iterations(20)->Unit(benchmark::kMillisecond);

// The same 200 pieces with 2,000 static colliders standing around the heap, against the same without
// them, through the engine and in Bullet directly, all four runs alternated. Static colliders that
// nothing touches should cost the engine's step nothing (target: at most 1.1x the step without).
void BM_PiecesAmongStatics(benchmark::State& state) {
    Log::SetEcho(false);
    WallClock::duration engine[2]{}, direct[2]{};
    for (auto _ : state)
        for (int with = 0; with < 2; ++with) {
            engine[with] += PiecesThroughTheEngine(with ? STATICS : 0);
            direct[with] += PiecesInBulletDirectly(with ? STATICS : 0);
        }
    const double runs = static_cast<double>(state.iterations());
    auto perStepUs = [runs](WallClock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / runs / STEPS;
    };
    const double ratio = perStepUs(engine[1]) / perStepUs(engine[0]);
    const double directRatio = perStepUs(direct[1]) / perStepUs(direct[0]);
    state.counters["engine_us_per_step"] = perStepUs(engine[0]);
    state.counters["engine_statics_us_per_step"] = perStepUs(engine[1]);
    state.counters["direct_us_per_step"] = perStepUs(direct[0]);
    state.counters["direct_statics_us_per_step"] = perStepUs(direct[1]);
    state.counters["ratio"] = ratio;
    bench::Target("physics: 200 pieces + 2,000 static colliders, engine step at most 1.1x without them",
                  ratio <= 1.1,
                  bench::Format("%.2fx: %.1f -> %.1f us per step; Bullet directly %.1f -> %.1f us (%.2fx)",
                                ratio, perStepUs(engine[0]), perStepUs(engine[1]), perStepUs(direct[0]),
                                perStepUs(direct[1]), directRatio));
}
BENCHMARK(BM_PiecesAmongStatics)->Iterations(10)->Unit(benchmark::kMillisecond);

// The full economy stack: 200 loose pieces (boxes and balls) settling on the ground, the character
// (a capsule body, rotation frozen, its own velocity set every step to walk a circle at 5 units/s
// through the heap) with its pick-up trigger and a full stack of 10 kinematic pieces on its back
// (colliders off). The same bodies in Bullet directly: the character's velocity set and its placement
// read back, the trigger moved with it and its overlaps read from the manifolds.
constexpr int STACK_STEPS = 150;
constexpr float WALK_SPEED = 5;
constexpr float WALK_RADIUS = 3;
constexpr float PICKUP_RADIUS = 1.2f;

// The tangent of a circle of WALK_RADIUS, always WALK_SPEED long. The angle grows by 0.02 * 5 / 3,
// about 0.033 radians a step, reaching nearly 5 over 150 steps. Step 0 gives (0, 0, 5), which fits
// a start at (3, 0, 0); collisions may still push the character off the circle.
Vector3 WalkVelocity(int step) {
    const float angle = static_cast<float>(step) * STEP * WALK_SPEED / WALK_RADIUS;
    return Vector3{-std::sin(angle), 0, std::cos(angle)} * WALK_SPEED;
}
bool PieceIsBall(int i) {
    return i % 2 == 1;
}

WallClock::duration FullStackThroughTheEngine() {
    auto engine = std::make_unique<Engine>();
    SceneObject* ground = SceneObject::Create("Ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
    for (int i = 0; i < PIECES; ++i) {
        SceneObject* piece = SceneObject::Create("Piece");
        piece->GetTransform().SetPosition(PieceStart(i));
        if (PieceIsBall(i))
            piece->AddComponent<SphereCollider>()->SetRadius(0.25f);
        else
            piece->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        piece->AddComponent<Rigidbody>();
    }
    SceneObject* player = SceneObject::Create("Player");
    player->GetTransform().SetPosition({WALK_RADIUS, 0, 0});
    auto* capsule = player->AddComponent<CapsuleCollider>();
    capsule->SetCenter({0, 1, 0});
    Rigidbody* body = player->AddComponent<Rigidbody>();
    body->SetConstraints(Rigidbody::FREEZE_ROTATION);
    body->SetUseGravity(false);
    SceneObject* pickup = SceneObject::Create("Pickup", &player->GetTransform());
    pickup->GetTransform().SetLocalPosition({0, 1, 0});
    auto* trigger = pickup->AddComponent<SphereCollider>();
    trigger->SetRadius(PICKUP_RADIUS);
    trigger->SetTrigger(true);
    SceneObject* stack = SceneObject::Create("StackParent", &player->GetTransform());
    stack->GetTransform().SetLocalPosition({0, 1, -0.6f});
    // The column stands on the player's child, 0.3 between pieces, so it is carried along through
    // the parent's transform: the top piece is 2.7 above the bottom one.
    for (int i = 0; i < 10; ++i) {
        SceneObject* piece = SceneObject::Create("Carried", &stack->GetTransform());
        piece->GetTransform().SetLocalPosition({0, 0.3f * static_cast<float>(i), 0});
        piece->AddComponent<BoxCollider>()->SetEnabled(false);
        piece->AddComponent<Rigidbody>()->SetKinematic(true);
    }
    const auto start = WallClock::now();
    for (int step = 0; step < STACK_STEPS; ++step) {
        body->SetVelocity(WalkVelocity(step));
        engine->RunFrame(STEP);
    }
    const auto spent = WallClock::now() - start;
    benchmark::DoNotOptimize(player->GetTransform().Position());
    engine.reset();
    return spent;
}

// The carried column has no counterpart here, since its colliders are off in the engine's run;
// whatever the engine spends on it shows up in the ratio.
WallClock::duration FullStackInBulletDirectly() {
    bench::BulletWorld physics;
    btDiscreteDynamicsWorld& world = physics.world;
    btBoxShape groundShape({30, 0.5f, 30}), boxShape({0.25f, 0.25f, 0.25f});
    btSphereShape ballShape(0.25f), pickupShape(PICKUP_RADIUS);
    // Bullet's capsule height is the distance between the centres of its two end balls, so this
    // one is 1 + 2 * 0.5 = 2 tall.
    btCapsuleShape capsuleShape(0.5f, 1);
    btCollisionObject groundObject;
    groundObject.setCollisionShape(&groundShape);
    groundObject.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
    world.addCollisionObject(&groundObject, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    std::vector<std::unique_ptr<btRigidBody>> pieces;
    for (int i = 0; i < PIECES; ++i) {
        // The cast gives both branches one pointer type, which the conditional needs. Inertia
        // depends on the shape, so here it is worked out per piece.
        btCollisionShape* shape = PieceIsBall(i) ? static_cast<btCollisionShape*>(&ballShape) : &boxShape;
        btVector3 inertia;
        shape->calculateLocalInertia(1, inertia);
        const Vector3 p = PieceStart(i);
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin({p.x, p.y, p.z});
        pieces.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(pieces.back().get());
    }
    // The capsule's centre is a metre above the character's feet.
    btVector3 inertia;
    capsuleShape.calculateLocalInertia(1, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &capsuleShape, inertia);
    info.m_startWorldTransform.setOrigin({WALK_RADIUS, 1, 0});
    btRigidBody character(info);
    character.setAngularFactor(0);
    // Must be set before addRigidBody, which gives the world's gravity to a dynamic body without
    // this flag.
    character.setFlags(BT_DISABLE_WORLD_GRAVITY);
    world.addRigidBody(&character);
    character.setGravity({0, 0, 0});
    btCollisionObject pickup;
    pickup.setCollisionShape(&pickupShape);
    // No contact response means contacts are still found but push nothing, which is how a trigger
    // behaves.
    pickup.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT |
                             btCollisionObject::CF_NO_CONTACT_RESPONSE);
    pickup.forceActivationState(DISABLE_DEACTIVATION);
    world.addCollisionObject(&pickup, btBroadphaseProxy::KinematicFilter, btBroadphaseProxy::AllFilter);
    std::vector<btTransform> placements(PIECES);
    btTransform feet;
    int overlaps = 0;
    const auto start = WallClock::now();
    for (int step = 0; step < STACK_STEPS; ++step) {
        const Vector3 v = WalkVelocity(step);
        character.setLinearVelocity({v.x, v.y, v.z});
        // Setting a velocity does not wake a sleeping body in Bullet, so it is woken explicitly
        // each step.
        character.activate(true);
        // The character's origin here is the capsule's centre, a metre above its feet, which is
        // the same height as the engine run's pick-up child.
        pickup.setWorldTransform(character.getWorldTransform());
        world.stepSimulation(STEP, 0);
        feet = character.getWorldTransform();
        for (int i = 0; i < PIECES; ++i)
            if (pieces[static_cast<size_t>(i)]->isActive())
                placements[static_cast<size_t>(i)] = pieces[static_cast<size_t>(i)]->getWorldTransform();
        for (int m = 0; m < physics.dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = physics.dispatcher.getManifoldByIndexInternal(m);
            // Bullet may put the trigger on either side of a pair, so both are checked. A manifold
            // can exist for two bodies that are merely close, hence the test for actual contacts.
            // The sum runs over all steps and serves only to keep this work from being optimized
            // away.
            if ((manifold->getBody0() == &pickup || manifold->getBody1() == &pickup) &&
                manifold->getNumContacts() > 0)
                ++overlaps;
        }
    }
    benchmark::DoNotOptimize(placements.data());
    benchmark::DoNotOptimize(feet);
    benchmark::DoNotOptimize(overlaps);
    const auto spent = WallClock::now() - start;
    for (auto& piece : pieces)
        world.removeRigidBody(piece.get());
    world.removeRigidBody(&character);
    world.removeCollisionObject(&pickup);
    world.removeCollisionObject(&groundObject);
    return spent;
}

// The character with a full column among the loose pieces, the same way.
void BM_FullStackEngineOverBulletDirect(benchmark::State& state) {
    SideBySide<FullStackThroughTheEngine, FullStackInBulletDirectly>(
        state, STACK_STEPS, "physics: the full stack among 200 pieces, engine at most 1.3x Bullet directly");
}
BENCHMARK(BM_FullStackEngineOverBulletDirect)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::Main(argc, argv);
}
