// One wave, several ways, side by side: N enemies chase a player at the middle of a 40 x 40 ground
// with six boxes, a player's two guns fire pooled bullets at the two nearest, deaths drop money pieces
// and respawn the enemy. The engine's run (scene objects, NavSurface, NavAgents, Rigidbodies) against
// the same workload written straight on the libraries. The engine moves 48 or more enemies sent to one
// point as a horde, so its run is set against a raw program that drives platform::Horde on the Detour
// mesh; the engine with hordes off (every agent a crowd agent) against the raw program with the same
// crowd rules on DetourCrowd (a destination asked once, stopped agents without avoidance); and a naive
// raw run (asked every frame, low-quality avoidance for everyone, Bullet's default filters). The raw
// programs draw nothing, so the engine's timed runs build no frames either. Repetitions are
// interleaved; wall and process CPU time per run of 30 simulated seconds (1800 frames, physics at
// 50 Hz). Then the horde's chase is judged against the crowd's, and for N = 500 the engine's frame is
// split by timing its physics, navigation and render phases from systems registered around them.
// `wave_bench R 0 hordes [png-prefix]` is the horde's own comparison, with pictures of the last frame.
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/geometry/Mesh.h"
#include "platform/navigation/Horde.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavSurface.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Contact.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "support/BulletWorld.h"
#include "support/CountingAllocator.h"
#include "support/Targets.h"

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr float FRAME = 1.0f / 60.0f;
// 1800 frames at 1/60 s are 30 s, which makes 1500 steps of this length. The gameplay code adds
// STEP itself, so it must agree with the physics rate actually run.
constexpr float STEP = 0.02f;
constexpr int FRAMES = 1800;
constexpr int WARM_UP_FRAMES = 900; // 15 s: pools, crowd, grid cells and pair lists have reached their size
constexpr int COINS = 64;           // dropped coins live 3 s; far fewer are ever out at once
constexpr float SPEED = 3.5f, STOP = 1.0f, RANGE = 15, COOLDOWN = 0.1f, BULLET_SPEED = 30;
// An enemy dies on the fourth hit: 100, 75, 50, 25, 0.
constexpr int HEALTH = 100, DAMAGE = 25;
// Centres as x and z. Both the engine scene and the raw mesh and bodies are built from this table,
// so an edit changes all the variants together.
constexpr float BOXES[6][2] = {{8, 8}, {-8, 8}, {0, -9}, {10, -6}, {-10, -6}, {0, 10}};
constexpr float SPAWNS[3][2] = {{15, 15}, {-15, 15}, {0, -17}};
constexpr float GUN_X[2] = {-0.3f, 0.3f};
constexpr int BULLET_LAYER = 8, MONEY_LAYER = 9;

// Counts the CPU time of all threads in the process, so it can exceed the wall time when work runs
// in parallel.
double CpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}
// The clock is monotonic with an arbitrary origin, so only differences between two readings mean
// anything.
double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Spawn points and kicks from one seeded source, the same sequence for every run.
struct Dice {
    std::mt19937 random{20240611};
    int next = 0;
    // Takes the three spawn areas in turn and scatters within 3 units of the centre, so the first
    // enemy appears around (15, 15) and the fourth there again.
    Vector3 Spawn() {
        const float* s = SPAWNS[next++ % 3];
        const Vector2 d = Disc();
        return {s[0] + 3 * d.x, 0, s[1] + 3 * d.y};
    }
    // Draws from the square until a point falls inside the unit circle, which keeps the spread
    // uniform over the disc. The number of draws varies, so callers must use Dice in the same
    // order to see the same sequence.
    Vector2 Disc() {
        std::uniform_real_distribution<float> u(-1, 1);
        for (;;) {
            const float x = u(random), y = u(random);
            if (x * x + y * y <= 1) return {x, y};
        }
    }
};

Vector3 V3(const float* p) {
    return {p[0], p[1], p[2]};
}

struct Result {
    uint64_t allocations = 0; // ours, over the frames after the warm-up (engine run only)
    // Covers the whole run of FRAMES frames, warm-up included, unlike allocations.
    double wall = 0, cpu = 0;
    int kills = 0;
};

// ---------------------------------------------------------------------------------------------- engine

class Enemy : public Behaviour {
public:
    int health = HEALTH;
    bool spawned = true; // (again) since the chase was last looked at
};

class Bullet : public Behaviour {
public:
    float age = 0;

protected:
    void OnPhysicsStep() override {
        age += STEP;
        // A bullet that hits no enemy returns to the pool by being deactivated after 5 s; the
        // inactive state is what marks it as free.
        if (age > 5) GetSceneObject().SetActive(false);
    }
    void OnContactEnter(Contact& contact) override;
};

// A dropped coin: pooled like the bullets, back in stock three seconds after it was dropped.
class Coin : public Behaviour {
public:
    float age = 0;

protected:
    void OnPhysicsStep() override {
        age += STEP;
        if (age > 3) GetSceneObject().SetActive(false);
    }
};

class Player : public Behaviour {
public:
    // Filled once by RunEngine. Deaths relocate an enemy, so these pointers stay the same for the
    // whole run.
    std::vector<Enemy*> enemies;
    std::vector<Rigidbody*> coins;
    // Runs on without being reset and is reduced modulo the pool size at use, so each search
    // resumes after the last coin tried.
    size_t nextCoin = 0;
    std::vector<Rigidbody*> bullets;
    size_t nextBullet = 0;
    float cooldown[2] = {0, 0};
    Dice* dice = nullptr;
    int kills = 0;
    // How a bullet reaches the player. RunEngine sets it before the first frame and clears it
    // before shutdown; Bullet::OnContactEnter uses it without a null check.
    static inline Player* current = nullptr;

    void Hit(Enemy& enemy) {
        enemy.health -= DAMAGE;
        if (enemy.health > 0) return;
        ++kills;
        const Vector3 at = enemy.GetTransform().Position();
        Rigidbody* body = nullptr;
        for (size_t tries = 0; tries < coins.size() && !body; ++tries) {
            Rigidbody* c = coins[nextCoin++ % coins.size()];
            if (!c->GetSceneObject().ActiveSelf()) body = c;
        }
        const Vector2 c = dice->Disc();
        if (body) {
            body->GetTransform().SetPosition(at + Vector3{0, 1, 0});
            body->GetComponent<Coin>()->age = 0;
            body->GetSceneObject().SetActive(true);
            body->SetVelocity({3 * c.x, 3, 3 * c.y});
            body->SetAngularVelocity(Vector3{3 * c.x, 3, 3 * c.y} * (180 / 3.14159265f));
        }
        enemy.health = HEALTH;
        enemy.spawned = true;
        enemy.GetTransform().SetPosition(dice->Spawn()); // the agent is placed there
    }

protected:
    // Finds the two nearest enemies in one pass, then lets each gun fire at its own target if it
    // has cooled down.
    void OnPhysicsStep() override {
        Enemy* best[2] = {nullptr, nullptr};
        // Squared distances from the origin, where the guns stand, so no square root is needed.
        // Starting at 225 leaves out enemies 15 or more units away.
        float bestDistance[2] = {RANGE * RANGE, RANGE * RANGE};
        for (Enemy* e : enemies) {
            const Vector3 p = e->GetTransform().Position();
            const float d = p.x * p.x + p.z * p.z;
            if (d < bestDistance[0]) {
                // The former nearest moves to second place before being overwritten. Squared
                // distances 100, 64, 81 end as 64 and 81, with 100 pushed out.
                best[1] = best[0], bestDistance[1] = bestDistance[0];
                best[0] = e, bestDistance[0] = d;
            } else if (d < bestDistance[1]) {
                best[1] = e, bestDistance[1] = d;
            }
        }
        for (int gun = 0; gun < 2; ++gun) {
            cooldown[gun] -= STEP;
            // Gun 0 takes the nearest and gun 1 the second nearest, so with a single enemy in
            // range gun 1 stays silent. The cooldown keeps falling meanwhile, so a rested gun
            // fires as soon as a target appears.
            if (!best[gun] || cooldown[gun] > 0) continue;
            // Set to the full value rather than added, so idle time does not build up into a
            // burst. It is also spent when the pool search below finds nothing.
            cooldown[gun] = COOLDOWN;
            const Vector3 from{GUN_X[gun], 1, 0};
            // Raised by 1 to the middle of the two-unit capsule, the same height as the muzzle, so
            // bullets fly level.
            const Vector3 to = best[gun]->GetTransform().Position() + Vector3{0, 1, 0};
            Rigidbody* bullet = nullptr;
            for (size_t tries = 0; tries < bullets.size() && !bullet; ++tries) {
                Rigidbody* b = bullets[nextBullet++ % bullets.size()];
                if (!b->GetSceneObject().ActiveSelf()) bullet = b;
            }
            if (!bullet) continue;
            bullet->GetTransform().SetPosition(from);
            bullet->GetComponent<Bullet>()->age = 0;
            bullet->GetSceneObject().SetActive(true);
            bullet->SetVelocity((to - from).Normalized() * BULLET_SPEED);
        }
    }
    void OnFrame() override {
        // The goal is repeated each frame although it does not change, so the component lookup and
        // the call are part of the engine's measured time.
        for (Enemy* e : enemies)
            e->GetComponent<NavAgent>()->SetDestination(Vector3{0, 0, 0});
    }
};

// Defined after Player because it calls Hit. A contact with anything but an enemy leaves the
// bullet active, to be retired by age.
void Bullet::OnContactEnter(Contact& contact) {
    Collider* other = contact.other.Get();
    if (!other) return;
    if (Enemy* enemy = other->GetComponent<Enemy>()) {
        Player::current->Hit(*enemy);
        GetSceneObject().SetActive(false);
    }
}

// Brackets a phase with two systems registered first and last in it.
struct PhaseClock {
    // Seconds summed per phase, indexed by the FramePhase value. A phase that runs more than once
    // in a frame simply adds up.
    double total[static_cast<size_t>(FramePhase::COUNT)] = {};
    double started[static_cast<size_t>(FramePhase::COUNT)] = {};
    double avoiding = 0, holding = 0; // agents that sampled avoidance, and that stood, summed over frames
    // One class plays both roles: the flag decides whether it notes the start time or adds the
    // time passed since then.
    struct Edge final : EngineSystem {
        PhaseClock* clock = nullptr;
        bool begin = false;
        void RunPhase(FramePhase phase, const Clock&) override {
            const auto i = static_cast<size_t>(phase);
            if (begin)
                clock->started[i] = WallSeconds();
            else
                clock->total[i] += WallSeconds() - clock->started[i];
            // Sampled at the closing edge, after the frame's navigation work, so the counts belong
            // to the frame just timed. Find may return null, and then nothing is added.
            if (!begin && phase == FramePhase::Navigation)
                if (const NavigationSystem* navigation = NavigationSystem::Find()) {
                    clock->avoiding += static_cast<double>(navigation->GetCounts().avoiding);
                    clock->holding += static_cast<double>(navigation->GetCounts().holding);
                }
        }
    } begin, end;
    // Registers its own members and stores its own address, so the PhaseClock must stay in place
    // and outlive the engine's run.
    void Attach(Engine& engine) {
        begin.clock = end.clock = this;
        begin.begin = true;
        for (FramePhase phase : {FramePhase::PhysicsStep, FramePhase::Navigation, FramePhase::Render}) {
            // The extreme order values put the two edges around whatever else is registered in the
            // phase.
            engine.RegisterPhase(begin, phase, INT_MIN);
            engine.RegisterPhase(end, phase, INT_MAX);
        }
    }
};

// How well the enemies chase, looked at after every frame (outside the timed runs: it costs O(N²)).
// Contact: within TOUCH (the engine's contact gap) of the player's stopping circle, or of an enemy in
// contact (a pile counts as touching from its rim). Stuck: standing over a second away from both the
// player and any other enemy. In walls: enemy centres closer to a box than its own radius allows.
struct Chase {
    static constexpr float TOUCH = 0.25f, OVERLAP = 0.8f * 2 * 0.5f, STILL = 0.1f;
    double overlapPairs = 0;
    std::vector<float> contactTimes; // s from spawn to first contact; infinite when none came
    int stuckEpisodes = 0;
    double stuckAgentFrames = 0;
    double inWalls = 0; // agent-frames
    int frames = 0;
    const char* picture = nullptr; // the last frame, drawn from above, when set

    std::vector<int> spawnFrame, parent;
    std::vector<float> standing;
    std::vector<Vector3> positions;
    std::vector<char> contacted, near, holding;

    void Reserve(size_t n) {
        spawnFrame.assign(n, 0);
        standing.assign(n, 0);
        parent.assign(n + 1, 0);
        positions.assign(n, {});
        contacted.assign(n, 0);
        near.assign(n, 0);
        holding.assign(n, 0);
        contactTimes.reserve(n * 8);
    }
    int Find(int i) {
        while (parent[static_cast<size_t>(i)] != i)
            i = parent[static_cast<size_t>(i)] = parent[static_cast<size_t>(parent[static_cast<size_t>(i)])];
        return i;
    }
    // A spawn that never made contact counts as infinitely slow if it had a fair chance (10 s).
    void Close(size_t i) {
        if (!contacted[i] && spawnFrame[i] <= FRAMES - 600) contactTimes.push_back(INFINITY);
    }
    void Observe(const std::vector<Enemy*>& enemies) {
        const size_t n = enemies.size();
        for (size_t i = 0; i < n; ++i) {
            Enemy& e = *enemies[i];
            if (e.spawned) { // a spawn killed before it reached the pile says nothing about the chase
                e.spawned = false;
                spawnFrame[i] = frames;
                contacted[i] = 0;
                standing[i] = 0;
            }
            positions[i] = e.GetTransform().Position();
            near[i] = 0;
            for (const auto& b : BOXES) { // a body more than 0.1 m into a box
                const float dx = std::max(std::abs(positions[i].x - b[0]) - 1, 0.0f),
                            dz = std::max(std::abs(positions[i].z - b[1]) - 1, 0.0f);
                if (dx * dx + dz * dz < 0.4f * 0.4f) ++inWalls;
            }
            parent[i] = static_cast<int>(i);
        }
        parent[n] = static_cast<int>(n);
        const float touching = (2 * 0.5f + TOUCH) * (2 * 0.5f + TOUCH);
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                const float dx = positions[i].x - positions[j].x, dz = positions[i].z - positions[j].z;
                const float d2 = dx * dx + dz * dz;
                if (d2 < OVERLAP * OVERLAP) ++overlapPairs;
                if (d2 <= touching) {
                    near[i] = near[j] = 1;
                    parent[static_cast<size_t>(Find(static_cast<int>(i)))] = Find(static_cast<int>(j));
                }
            }
            if (std::hypot(positions[i].x, positions[i].z) <= STOP + TOUCH)
                parent[static_cast<size_t>(Find(static_cast<int>(i)))] = Find(static_cast<int>(n));
        }
        const int player = Find(static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) {
            const NavAgent* agent = enemies[i]->GetComponent<NavAgent>();
            holding[i] = agent->HasArrived();
            if (!contacted[i] && Find(static_cast<int>(i)) == player) {
                contacted[i] = 1;
                contactTimes.push_back(static_cast<float>(frames - spawnFrame[i]) * FRAME);
            }
            const Vector3 v = agent->Velocity();
            const bool still = std::hypot(v.x, v.z) < STILL;
            const bool free = !near[i] && std::hypot(positions[i].x, positions[i].z) > STOP + TOUCH;
            const bool wasStuck = standing[i] > 1;
            standing[i] = still && free ? standing[i] + FRAME : 0;
            if (standing[i] > 1) {
                ++stuckAgentFrames;
                if (!wasStuck) ++stuckEpisodes;
            }
        }
        ++frames;
        if (frames == FRAMES && picture) Draw(n);
    }
    void Finish(size_t n) {
        for (size_t i = 0; i < n; ++i)
            Close(i);
    }
    float Percentile(float q) {
        if (contactTimes.empty()) return 0;
        std::sort(contactTimes.begin(), contactTimes.end());
        return contactTimes[std::min(contactTimes.size() - 1, static_cast<size_t>(q * contactTimes.size()))];
    }
    // From above: ground grey, boxes dark, the player blue, enemies red when standing for the player
    // and orange while walking; circles are the bodies' true size, so overlaps show.
    void Draw(size_t n) const {
        constexpr int SIZE = 640;
        constexpr float SCALE = SIZE / 44.0f; // px per m over 44 m
        std::vector<unsigned char> image(SIZE * SIZE * 3, 40);
        auto pixel = [&](float x, float z, int& px, int& pz) {
            px = static_cast<int>((x + 22) * SCALE);
            pz = static_cast<int>((22 - z) * SCALE);
        };
        auto rect = [&](float x0, float z0, float x1, float z1, unsigned char r, unsigned char g,
                        unsigned char b) {
            int a0, b0, a1, b1;
            pixel(x0, z1, a0, b0);
            pixel(x1, z0, a1, b1);
            for (int y = std::max(0, b0); y < std::min(SIZE, b1); ++y)
                for (int x = std::max(0, a0); x < std::min(SIZE, a1); ++x) {
                    unsigned char* p = &image[static_cast<size_t>((y * SIZE + x) * 3)];
                    p[0] = r, p[1] = g, p[2] = b;
                }
        };
        auto disc = [&](const Vector3& c, float radius, unsigned char r, unsigned char g, unsigned char b) {
            int cx, cz;
            pixel(c.x, c.z, cx, cz);
            const int rp = static_cast<int>(radius * SCALE);
            for (int y = -rp; y <= rp; ++y)
                for (int x = -rp; x <= rp; ++x) {
                    const int d2 = x * x + y * y;
                    if (d2 > rp * rp || cx + x < 0 || cx + x >= SIZE || cz + y < 0 || cz + y >= SIZE)
                        continue;
                    unsigned char* p = &image[static_cast<size_t>(((cz + y) * SIZE + cx + x) * 3)];
                    const bool rim = d2 > (rp - 1) * (rp - 1);
                    p[0] = rim ? r / 2 : r, p[1] = rim ? g / 2 : g, p[2] = rim ? b / 2 : b;
                }
        };
        rect(-20, -20, 20, 20, 150, 150, 140);
        for (const auto& b : BOXES)
            rect(b[0] - 1, b[1] - 1, b[0] + 1, b[1] + 1, 70, 70, 80);
        disc({0, 0, 0}, 0.5f, 60, 110, 230);
        for (size_t i = 0; i < n; ++i)
            if (holding[i])
                disc(positions[i], 0.5f, 200, 40, 40);
            else
                disc(positions[i], 0.5f, 250, 150, 40);
        if (!stbi_write_png(picture, SIZE, SIZE, 3, image.data(), SIZE * 3))
            std::fprintf(stderr, "wave_bench: could not write %s\n", picture);
    }
};

Result RunEngine(int count, PhaseClock* phases, bool hordes = true, Chase* chase = nullptr) {
    Result result;
    Engine engine;
    Log::SetEchoLevel(LogLevel::Error);
    auto render = RenderSystem::Install(engine, nullptr);
    Physics::IgnoreLayerCollision(BULLET_LAYER, BULLET_LAYER);
    Physics::IgnoreLayerCollision(BULLET_LAYER, MONEY_LAYER);
    Dice dice;
    auto grey = std::make_shared<Material>("Grey", Color(0.6f, 0.6f, 0.6f));
    auto red = std::make_shared<Material>("Red", Color(0.8f, 0.2f, 0.2f));
    auto capsule = Mesh::Capsule(0.5f, 2);
    auto ball = Mesh::Sphere(0.1f, 6, 4);

    SceneObject* camera = SceneObject::Create("Camera");
    camera->GetTransform().SetPosition({0, 30, -25});
    camera->GetTransform().LookAt({0, 0, 0});
    camera->AddComponent<Camera>();
    SceneObject* world = SceneObject::Create("World");
    SceneObject* ground = SceneObject::Create("Ground", &world->GetTransform());
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    auto groundMesh = Mesh::Box({40, 1, 40});
    ground->AddComponent<NavMeshSource>()->mesh = groundMesh;
    ground->AddComponent<BoxCollider>()->SetSize({40, 1, 40});
    auto* groundRenderer = ground->AddComponent<MeshRenderer>();
    groundRenderer->SetMesh(groundMesh);
    groundRenderer->sharedMaterial = grey;
    auto boxMesh = Mesh::Box({2, 2, 2});
    for (const auto& b : BOXES) {
        SceneObject* box = SceneObject::Create("Box", &world->GetTransform());
        box->GetTransform().SetPosition({b[0], 1, b[1]});
        auto* source = box->AddComponent<NavMeshSource>();
        source->mesh = boxMesh;
        source->walkable = false;
        box->AddComponent<BoxCollider>()->SetSize({2, 2, 2});
        auto* r = box->AddComponent<MeshRenderer>();
        r->SetMesh(boxMesh);
        r->sharedMaterial = grey;
    }
    auto* surface = world->AddComponent<NavSurface>();
    if (!surface->Build()) std::fprintf(stderr, "wave_bench: the navigation mesh did not build\n");
    if (!hordes) NavigationSystem::Find()->SetHordeSize(0); // every agent a crowd agent, as before hordes

    SceneObject* playerObject = SceneObject::Create("Player");
    Player* player = playerObject->AddComponent<Player>();
    Player::current = player;
    player->dice = &dice;
    for (int i = 0; i < count; ++i) {
        SceneObject* e = SceneObject::Create("Enemy");
        e->GetTransform().SetPosition(dice.Spawn());
        auto* agent = e->AddComponent<NavAgent>();
        agent->speed = SPEED;
        agent->stoppingDistance = STOP;
        agent->updateRotation = false; // the raw programs' and the peer's enemies keep their facing too
        auto* collider = e->AddComponent<CapsuleCollider>();
        collider->SetRadius(0.5f);
        collider->SetHeight(2);
        collider->SetCenter({0, 1, 0});
        e->AddComponent<Rigidbody>()->SetKinematic(true);
        auto* r = e->AddComponent<MeshRenderer>();
        r->SetMesh(capsule);
        r->sharedMaterial = red;
        player->enemies.push_back(e->AddComponent<Enemy>());
    }
    for (int i = 0; i < 200; ++i) {
        SceneObject* b = SceneObject::Create("Bullet");
        b->SetLayer(BULLET_LAYER);
        b->AddComponent<SphereCollider>()->SetRadius(0.1f);
        auto* body = b->AddComponent<Rigidbody>();
        body->SetUseGravity(false);
        b->AddComponent<Bullet>();
        auto* r = b->AddComponent<MeshRenderer>();
        r->SetMesh(ball);
        r->sharedMaterial = grey;
        b->SetActive(false);
        player->bullets.push_back(body);
    }
    for (int i = 0; i < COINS; ++i) {
        SceneObject* m = SceneObject::Create("Money");
        m->SetLayer(MONEY_LAYER);
        m->AddComponent<SphereCollider>()->SetRadius(0.15f);
        player->coins.push_back(m->AddComponent<Rigidbody>());
        m->AddComponent<Coin>();
        m->SetActive(false);
    }
    // Every pooled object is out once before the clock starts, so each has started and the pools have
    // reached their size, as a game's pools have after their first wave.
    for (Rigidbody* pooled : player->bullets)
        pooled->GetSceneObject().SetActive(true);
    for (Rigidbody* pooled : player->coins)
        pooled->GetSceneObject().SetActive(true);
    engine.RunFrame(FRAME);
    for (Rigidbody* pooled : player->bullets)
        pooled->GetSceneObject().SetActive(false);
    for (Rigidbody* pooled : player->coins)
        pooled->GetSceneObject().SetActive(false);
    engine.RunFrame(FRAME);
    // The raw programs draw nothing, so the timed runs build no frames either: renderers still enter the
    // grid and follow their objects, as they do in a game. The split builds them, to show their cost.
    render->SetPaused(!phases);
    if (phases) phases->Attach(engine);
    if (chase) chase->Reserve(player->enemies.size());
    const double wall = WallSeconds(), cpu = CpuSeconds();
    for (int i = 0; i < WARM_UP_FRAMES; ++i) {
        engine.RunFrame(FRAME);
        if (chase) chase->Observe(player->enemies);
    }
    {
        bench::AllocationScope scope;
        for (int i = WARM_UP_FRAMES; i < FRAMES; ++i) {
            engine.RunFrame(FRAME);
            if (chase) chase->Observe(player->enemies);
        }
        result.allocations = scope.Count();
    }
    if (chase) chase->Finish(player->enemies.size());
    result.wall = WallSeconds() - wall;
    result.cpu = CpuSeconds() - cpu;
    result.kills = player->kills;
    Player::current = nullptr;
    engine.Shutdown();
    return result;
}

// ------------------------------------------------------------------------------------------------- raw

struct RawMesh {
    dtNavMesh* mesh = nullptr;
    // Runs when RunRaw returns, after the crowd and query that refer to the mesh have been freed.
    // A copy of this holder would free the mesh twice.
    ~RawMesh() { dtFreeNavMesh(mesh); }
};

// The same Recast settings the engine's NavSurface uses by default.
dtNavMesh* BuildRawMesh() {
    // Turns the ground and boxes into triangles, voxelises them, then derives regions, contours
    // and polygons, and packs the result into a single Detour tile.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;
    auto box = [&](float cx, float cy, float cz, float hx, float hy, float hz, bool walkable) {
        const int base = static_cast<int>(verts.size() / 3);
        // The bits of i choose the corner: bit 0 is x, bit 1 is y, bit 2 is z. Corner 5 is +x, -y,
        // +z, and the face table relies on this numbering.
        for (int i = 0; i < 8; ++i)
            verts.insert(verts.end(),
                         {cx + (i & 1 ? hx : -hx), cy + (i & 2 ? hy : -hy), cz + (i & 4 ? hz : -hz)});
        // Top (+y) faces up; Recast reads the walkable flags we give it.
        const int faces[6][4] = {{2, 3, 7, 6}, {0, 4, 5, 1}, {0, 1, 3, 2},
                                 {4, 6, 7, 5}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (int f = 0; f < 6; ++f) {
            const int* q = faces[f];
            // Splits each quad into two triangles wound so that the top face's normal points up:
            // face 0 gives corners 2, 7, 3 and 2, 6, 7.
            tris.insert(tris.end(),
                        {base + q[0], base + q[2], base + q[1], base + q[0], base + q[3], base + q[2]});
            // Only the ground's top is walkable. Boxes are null on all faces, so their footprint
            // becomes a hole in the mesh.
            const unsigned char area = walkable && f == 0 ? RC_WALKABLE_AREA : RC_NULL_AREA;
            // Two entries because Recast expects one area per triangle, in the same order as tris.
            areas.insert(areas.end(), {area, area});
        }
    };
    box(0, -0.5f, 0, 20, 0.5f, 20, true);
    for (const auto& b : BOXES)
        box(b[0], 1, b[1], 1, 1, 1, false);
    rcContext context(false);
    rcConfig c{};
    c.cs = 0.2f;
    c.ch = 0.1f;
    c.walkableSlopeAngle = 45;
    // Heights count cells of 0.1 and radii cells of 0.2: 20 is 2 units of headroom, 4 a climb of
    // 0.4, and 3 a radius of 0.6, the 0.5 agent rounded up to whole cells.
    c.walkableHeight = 20;
    c.walkableClimb = 4;
    c.walkableRadius = 3;
    c.maxEdgeLen = 60;
    c.maxSimplificationError = 1.3f;
    c.minRegionArea = 50;
    c.mergeRegionArea = 500;
    c.maxVertsPerPoly = 6;
    c.detailSampleDist = 1.2f;
    c.detailSampleMaxError = 0.1f;
    rcCalcBounds(verts.data(), static_cast<int>(verts.size() / 3), c.bmin, c.bmax);
    // The ground's 40 units at 0.2 per cell give a grid of 200 x 200.
    rcCalcGridSize(c.bmin, c.bmax, c.cs, &c.width, &c.height);
    rcHeightfield* solid = rcAllocHeightfield();
    rcCreateHeightfield(&context, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch);
    rcRasterizeTriangles(&context, verts.data(), static_cast<int>(verts.size() / 3), tris.data(),
                         areas.data(), static_cast<int>(tris.size() / 3), *solid, c.walkableClimb);
    // The box tops lie 20 cells above the ground, far over the climb of 4, so this pass does not
    // turn them walkable.
    rcFilterLowHangingWalkableObstacles(&context, c.walkableClimb, *solid);
    rcFilterLedgeSpans(&context, c.walkableHeight, c.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&context, c.walkableHeight, *solid);
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcBuildCompactHeightfield(&context, c.walkableHeight, c.walkableClimb, *solid, *chf);
    // Pulls the walkable area back 3 cells from boxes and ground edges, so a path for an agent's
    // centre leaves room for its body.
    rcErodeWalkableArea(&context, c.walkableRadius, *chf);
    // Must come before the regions, which are grown from these distances.
    rcBuildDistanceField(&context, *chf);
    rcBuildRegions(&context, *chf, 0, c.minRegionArea, c.mergeRegionArea);
    rcContourSet* cset = rcAllocContourSet();
    rcBuildContours(&context, *chf, c.maxSimplificationError, c.maxEdgeLen, *cset);
    rcPolyMesh* pm = rcAllocPolyMesh();
    rcBuildPolyMesh(&context, *cset, c.maxVertsPerPoly, *pm);
    rcPolyMeshDetail* dm = rcAllocPolyMeshDetail();
    rcBuildPolyMeshDetail(&context, *pm, *chf, c.detailSampleDist, c.detailSampleMaxError, *dm);
    // The default dtQueryFilter accepts a polygon only if it has some flag set; left at zero, no
    // polygon would be found by the queries.
    for (int i = 0; i < pm->npolys; ++i)
        pm->flags[i] = 1;
    dtNavMeshCreateParams p{};
    p.verts = pm->verts;
    p.vertCount = pm->nverts;
    p.polys = pm->polys;
    p.polyAreas = pm->areas;
    p.polyFlags = pm->flags;
    p.polyCount = pm->npolys;
    p.nvp = pm->nvp;
    p.detailMeshes = dm->meshes;
    p.detailVerts = dm->verts;
    p.detailVertsCount = dm->nverts;
    p.detailTris = dm->tris;
    p.detailTriCount = dm->ntris;
    // Here the agent's size is in world units, not in cells as in the config above.
    p.walkableHeight = 2;
    p.walkableRadius = 0.5f;
    p.walkableClimb = 0.4f;
    rcVcopy(p.bmin, pm->bmin);
    rcVcopy(p.bmax, pm->bmax);
    p.cs = c.cs;
    p.ch = c.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    dtCreateNavMeshData(&p, &data, &size);
    dtNavMesh* mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands the buffer to the mesh, which frees it later; that is why data is
    // not released here.
    mesh->init(data, size, DT_TILE_FREE_DATA);
    // The tile holds its own copy of what it needs, so the intermediate Recast objects can go.
    rcFreeHeightField(solid);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pm);
    rcFreePolyMeshDetail(dm);
    return mesh;
}

// `shared`: the enemies move as one Horde (the engine's scheme for a shared destination), driven
// straight on the mesh, instead of as crowd agents.
Result RunRaw(int count, bool naive, bool shared = false) {
    Result result;
    Dice dice;
    RawMesh nav;
    nav.mesh = BuildRawMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    query->init(nav.mesh, 2048);
    dtQueryFilter filter;
    Horde horde;
    if (shared) horde.SetMesh(nav.mesh, query, &filter);
    dtCrowd* crowd = dtAllocCrowd();
    crowd->init(count, 0.5f, nav.mesh);
    const unsigned char shapes[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    for (int i = 0; i < 4; ++i) {
        dtObstacleAvoidanceParams ap;
        std::memcpy(&ap, crowd->getObstacleAvoidanceParams(0), sizeof(ap));
        ap.velBias = 0.5f;
        ap.horizTime = 1.2f;
        ap.adaptiveDivs = shapes[i][0];
        ap.adaptiveRings = shapes[i][1];
        ap.adaptiveDepth = shapes[i][2];
        crowd->setObstacleAvoidanceParams(i, &ap);
    }
    const float extents[3] = {2, 4, 2};
    float goal[3];
    dtPolyRef goalRef = 0;
    {
        const float origin[3] = {0, 0, 0};
        query->findNearestPoly(origin, extents, &filter, &goalRef, goal);
    }
    auto params = [&](bool avoid, float queryRange) {
        dtCrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2;
        p.maxAcceleration = 8;
        p.maxSpeed = SPEED;
        p.collisionQueryRange = queryRange;
        p.pathOptimizationRange = 15;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        (avoid ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
        p.obstacleAvoidanceType = naive ? 0 : 1;
        return p;
    };

    bench::BulletWorld physics;
    btDiscreteDynamicsWorld& world = physics.world;
    enum Group : int { STATIC = 1, ENEMY = 2, BULLET = 4, MONEY = 8 };
    std::vector<std::unique_ptr<btCollisionShape>> shapesOwned;
    std::vector<std::unique_ptr<btRigidBody>> statics;
    auto addStatic = [&](btVector3 half, btVector3 at) {
        shapesOwned.push_back(std::make_unique<btBoxShape>(half));
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapesOwned.back().get());
        info.m_startWorldTransform.setOrigin(at);
        statics.push_back(std::make_unique<btRigidBody>(info));
        // The naive program adds its ground and boxes as Bullet's defaults have it (static filter).
        if (naive)
            world.addRigidBody(statics.back().get());
        else
            world.addRigidBody(statics.back().get(), STATIC, -1);
    };
    addStatic({20, 0.5f, 20}, {0, -0.5f, 0});
    for (const auto& b : BOXES)
        addStatic({1, 1, 1}, {b[0], 1, b[1]});

    // The engine's arrival rules (NavigationSystem) written on the crowd directly: a destination asked
    // once, a stop at the stopping distance (braking early) or against stopped agents nearer to the
    // goal, a walk again when pushed off the spot or when nobody holds it any more, no avoidance for
    // those who stand, and the neighbour query shrunk to touching range for those at the goal.
    enum class State : uint8_t { Moving, Holding };
    struct RawEnemy {
        int agent = -1;
        int health = HEALTH;
        State state = State::Moving;
        bool heldByContact = false;
        bool avoiding = false;
        float queryRange = 0;
        float stalledFor = 0;
        float holdAt[2] = {0, 0};
        std::unique_ptr<btRigidBody> body;
    };
    constexpr float RADIUS = 0.5f, WALK_RANGE = 8 * RADIUS, TOUCH = 2 * RADIUS;
    constexpr float CONTACT_GAP = 0.25f, STALL_GAP = 0.6f, RELEASE_GAP = 1.5f;
    auto rangeOf = [&](const RawEnemy& e) {
        if (naive || e.state == State::Moving) return WALK_RANGE;
        return e.heldByContact ? TOUCH + RELEASE_GAP : TOUCH + CONTACT_GAP;
    };
    btCapsuleShape capsule(0.5f, 1.0f);
    std::vector<RawEnemy> enemies(static_cast<size_t>(count));
    std::vector<int> enemyOfAgent(static_cast<size_t>(count), -1);
    auto request = [&](RawEnemy& e) {
        crowd->requestMoveTarget(e.agent, goalRef, goal);
        e.state = State::Moving;
        e.heldByContact = false;
    };
    auto place = [&](RawEnemy& e, Vector3 at) {
        float p[3] = {at.x, at.y, at.z}, snapped[3];
        dtPolyRef ref;
        query->findNearestPoly(p, extents, &filter, &ref, snapped);
        if (shared) {
            if (e.agent >= 0) horde.Remove(e.agent);
            e.agent = horde.Add(V3(snapped), ref);
            horde[e.agent].speed = SPEED;
            horde[e.agent].stoppingDistance = STOP;
            horde.Walk(e.agent, V3(goal), goalRef);
            return;
        }
        if (e.agent >= 0) crowd->removeAgent(e.agent);
        e.state = State::Moving;
        e.queryRange = rangeOf(e);
        const dtCrowdAgentParams ps = params(naive || e.avoiding, e.queryRange);
        e.agent = crowd->addAgent(snapped, &ps);
        enemyOfAgent[static_cast<size_t>(e.agent)] = static_cast<int>(&e - enemies.data());
        request(e);
    };
    auto flat = [](const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); };
    // Along the corners still to walk, as the engine measures what remains.
    auto remaining = [&](const dtCrowdAgent& ag) {
        if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return flat(ag.npos, goal);
        float distance = 0;
        const float* previous = ag.npos;
        for (int i = 0; i < ag.ncorners; ++i) {
            distance += flat(previous, &ag.cornerVerts[i * 3]);
            previous = &ag.cornerVerts[i * 3];
        }
        if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
            distance += flat(previous, ag.corridor.getTarget());
        return distance;
    };
    // Stopped neighbours nearer to the goal that this one touches (or will once it brakes), ahead of
    // it; `beside` counts those within `besideGap` in any direction.
    auto stoppedAhead = [&](const dtCrowdAgent& ag, float gapAllowed, float besideGap, bool& settled,
                            int& beside) {
        settled = false;
        beside = 0;
        const float ownToGoal = flat(ag.npos, goal);
        if (ownToGoal < 1e-4f) return 0;
        const float goalX = (goal[0] - ag.npos[0]) / ownToGoal, goalZ = (goal[2] - ag.npos[2]) / ownToGoal;
        int ahead = 0;
        for (int j = 0; j < ag.nneis; ++j) {
            const RawEnemy& other =
                enemies[static_cast<size_t>(enemyOfAgent[static_cast<size_t>(ag.neis[j].idx)])];
            if (other.state != State::Holding) continue;
            const dtCrowdAgent* nb = crowd->getAgent(other.agent);
            if (flat(nb->npos, goal) >= ownToGoal) continue;
            const float distance = flat(ag.npos, nb->npos);
            if (distance < 1e-4f) continue;
            const float dirX = (nb->npos[0] - ag.npos[0]) / distance,
                        dirZ = (nb->npos[2] - ag.npos[2]) / distance;
            const float closing = ag.vel[0] * dirX + ag.vel[2] * dirZ;
            const float brake = closing > 0 ? closing * closing / (2 * ag.params.maxAcceleration) : 0;
            const float gap = distance - TOUCH - brake;
            if (gap <= besideGap) ++beside;
            if (gap > gapAllowed || dirX * goalX + dirZ * goalZ < 0.3f) continue;
            ++ahead;
            settled |= !other.heldByContact;
        }
        return ahead;
    };
    auto hold = [&](RawEnemy& e, const dtCrowdAgent& ag, bool byContact) {
        crowd->resetMoveTarget(e.agent);
        e.state = State::Holding;
        e.heldByContact = byContact;
        e.holdAt[0] = ag.npos[0];
        e.holdAt[1] = ag.npos[2];
    };
    for (size_t i = 0; i < enemies.size(); ++i) {
        RawEnemy& e = enemies[i];
        e.body =
            std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, &capsule));
        e.body->setCollisionFlags(e.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        e.body->setActivationState(DISABLE_DEACTIVATION);
        e.body->setUserIndex(static_cast<int>(i));
        e.body->setUserIndex2(ENEMY);
        // Kinematic enemies meet only what moves under the solver, as the engine's do. The naive run
        // adds them with Bullet's default filter, as a plain program would: a kinematic body is in the
        // static group and meets everything but that group, so enemies pass through each other and
        // the ground there too.
        if (naive)
            world.addRigidBody(e.body.get());
        else
            world.addRigidBody(e.body.get(), ENEMY, BULLET | MONEY);
        place(e, dice.Spawn());
    }
    struct RawBullet {
        std::unique_ptr<btRigidBody> body;
        bool live = false;
        float age = 0;
    };
    btSphereShape bulletShape(0.1f), coinShape(0.15f);
    btVector3 bulletInertia, coinInertia;
    bulletShape.calculateLocalInertia(1, bulletInertia);
    coinShape.calculateLocalInertia(1, coinInertia);
    std::vector<RawBullet> bullets(200);
    for (size_t i = 0; i < bullets.size(); ++i) {
        bullets[i].body = std::make_unique<btRigidBody>(
            btRigidBody::btRigidBodyConstructionInfo(1, nullptr, &bulletShape, bulletInertia));
        bullets[i].body->setUserIndex(static_cast<int>(i));
        bullets[i].body->setUserIndex2(BULLET);
    }
    struct RawCoin {
        std::unique_ptr<btRigidBody> body;
        float age = 0;
    };
    std::vector<RawCoin> coins(COINS); // pooled as the engine's are: out of the world while in stock
    for (RawCoin& coin : coins) {
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &coinShape, coinInertia);
        coin.body = std::make_unique<btRigidBody>(info);
        coin.body->setUserIndex2(MONEY);
        coin.age = -1;
    }
    size_t nextCoin = 0;
    size_t nextBullet = 0;
    float cooldown[2] = {0, 0};
    double accumulator = 0;
    std::vector<std::pair<int, int>> hits;
    hits.reserve(256);

    auto positionOf = [&](const RawEnemy& e) {
        return shared ? horde[e.agent].position : V3(crowd->getAgent(e.agent)->npos);
    };
    auto kill = [&](RawEnemy& e) {
        ++result.kills;
        const Vector3 at = positionOf(e);
        const Vector2 c = dice.Disc();
        RawCoin* coin = nullptr;
        for (size_t tries = 0; tries < coins.size() && !coin; ++tries) {
            RawCoin& candidate = coins[nextCoin++ % coins.size()];
            if (candidate.age < 0) coin = &candidate;
        }
        if (coin) {
            btTransform placed;
            placed.setIdentity();
            placed.setOrigin({at.x, at.y + 1, at.z});
            coin->body->setWorldTransform(placed);
            coin->body->setLinearVelocity({3 * c.x, 3, 3 * c.y});
            coin->body->setAngularVelocity({3 * c.x, 3, 3 * c.y});
            coin->age = 0;
            world.addRigidBody(coin->body.get(), MONEY, ~(BULLET));
        }
        e.health = HEALTH;
        place(e, dice.Spawn());
    };

    const double wall = WallSeconds(), cpu = CpuSeconds();
    for (int frame = 0; frame < FRAMES; ++frame) {
        accumulator += FRAME;
        while (accumulator + 1e-6 >= STEP) {
            accumulator -= STEP;
            // Guns: one pass for the two nearest within range.
            int best[2] = {-1, -1};
            float bestDistance[2] = {RANGE * RANGE, RANGE * RANGE};
            for (size_t i = 0; i < enemies.size(); ++i) {
                const Vector3 p = positionOf(enemies[i]);
                const float d = p.x * p.x + p.z * p.z;
                if (d < bestDistance[0]) {
                    best[1] = best[0], bestDistance[1] = bestDistance[0];
                    best[0] = static_cast<int>(i), bestDistance[0] = d;
                } else if (d < bestDistance[1]) {
                    best[1] = static_cast<int>(i), bestDistance[1] = d;
                }
            }
            for (RawBullet& b : bullets)
                if (b.live && (b.age += STEP) > 5) {
                    world.removeRigidBody(b.body.get());
                    b.live = false;
                }
            for (int gun = 0; gun < 2; ++gun) {
                cooldown[gun] -= STEP;
                if (best[gun] < 0 || cooldown[gun] > 0) continue;
                cooldown[gun] = COOLDOWN;
                RawBullet* bullet = nullptr;
                for (size_t tries = 0; tries < bullets.size() && !bullet; ++tries) {
                    RawBullet& b = bullets[nextBullet++ % bullets.size()];
                    if (!b.live) bullet = &b;
                }
                if (!bullet) continue;
                const Vector3 from{GUN_X[gun], 1, 0};
                const Vector3 to = positionOf(enemies[static_cast<size_t>(best[gun])]) + Vector3{0, 1, 0};
                const Vector3 v = (to - from).Normalized() * BULLET_SPEED;
                btTransform t;
                t.setIdentity();
                t.setOrigin({from.x, from.y, from.z});
                bullet->body->setWorldTransform(t);
                bullet->body->setLinearVelocity({v.x, v.y, v.z});
                bullet->body->setAngularVelocity({0, 0, 0});
                world.addRigidBody(bullet->body.get(), BULLET, ~(BULLET | MONEY));
                bullet->body->setGravity({0, 0, 0});
                bullet->body->activate(true);
                bullet->live = true;
                bullet->age = 0;
            }
            world.stepSimulation(STEP, 0);
            for (RawCoin& coin : coins) {
                if (coin.age < 0) continue; // in stock
                if ((coin.age += STEP) > 3) {
                    world.removeRigidBody(coin.body.get());
                    coin.age = -1;
                }
            }
            // Hits: manifolds with a touching point between a bullet and an enemy, gathered first since
            // taking a bullet out drops its manifolds.
            hits.clear();
            const int manifolds = physics.dispatcher.getNumManifolds();
            for (int m = 0; m < manifolds; ++m) {
                btPersistentManifold* pm = physics.dispatcher.getManifoldByIndexInternal(m);
                const btCollisionObject* a = pm->getBody0();
                const btCollisionObject* b = pm->getBody1();
                if (a->getUserIndex2() == ENEMY) std::swap(a, b);
                if (a->getUserIndex2() != BULLET || b->getUserIndex2() != ENEMY) continue;
                bool touching = false;
                for (int k = 0; k < pm->getNumContacts(); ++k)
                    touching |= pm->getContactPoint(k).getDistance() <= 0;
                if (touching) hits.push_back({a->getUserIndex(), b->getUserIndex()});
            }
            for (const auto& [bulletIndex, enemyIndex] : hits) {
                RawBullet& bullet = bullets[static_cast<size_t>(bulletIndex)];
                if (!bullet.live) continue;
                bullet.live = false;
                world.removeRigidBody(bullet.body.get());
                RawEnemy& enemy = enemies[static_cast<size_t>(enemyIndex)];
                enemy.health -= DAMAGE;
                if (enemy.health <= 0) kill(enemy);
            }
        }
        // Destinations and stops.
        if (shared) horde.Step(FRAME);
        for (RawEnemy& e : enemies) {
            if (shared) break;
            const dtCrowdAgent* ag = crowd->getAgent(e.agent);
            if (naive) {
                if (std::hypot(ag->npos[0] - goal[0], ag->npos[2] - goal[2]) > STOP)
                    crowd->requestMoveTarget(e.agent, goalRef, goal);
                else
                    crowd->resetMoveTarget(e.agent);
                continue;
            }
            const float speedNow = std::hypot(ag->vel[0], ag->vel[2]);
            bool settled = false;
            int beside = 0;
            if (e.state == State::Moving && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
                if (remaining(*ag) <= STOP + speedNow * speedNow / (2 * ag->params.maxAcceleration)) {
                    hold(e, *ag, false);
                } else {
                    const int ahead = stoppedAhead(*ag, CONTACT_GAP, STALL_GAP, settled, beside);
                    const bool stalled = speedNow < 0.5f * ag->params.maxSpeed;
                    e.stalledFor = beside > 0 && stalled ? e.stalledFor + FRAME : 0;
                    if (ahead >= 2 || (ahead == 1 && settled) || e.stalledFor > 0.75f) hold(e, *ag, true);
                }
            } else if (e.state == State::Holding) {
                if (speedNow > 0.05f) e.holdAt[0] = ag->npos[0], e.holdAt[1] = ag->npos[2];
                const float pushed = std::hypot(ag->npos[0] - e.holdAt[0], ag->npos[2] - e.holdAt[1]);
                if (pushed > 0.3f ||
                    (e.heldByContact && (stoppedAhead(*ag, 0, RELEASE_GAP, settled, beside), beside == 0)))
                    request(e);
            }
            const bool avoid = e.state == State::Moving && ag->nneis > 0; // all of one priority
            if (avoid != e.avoiding || rangeOf(e) != e.queryRange) {
                e.avoiding = avoid;
                e.queryRange = rangeOf(e);
                const dtCrowdAgentParams ps = params(e.avoiding, e.queryRange);
                crowd->updateAgentParameters(e.agent, &ps);
            }
        }
        if (!shared) crowd->update(FRAME, nullptr);
        for (RawEnemy& e : enemies) {
            const Vector3 p = positionOf(e);
            btTransform t;
            t.setIdentity();
            t.setOrigin({p.x, p.y + 1, p.z});
            e.body->setWorldTransform(t);
        }
    }
    result.wall = WallSeconds() - wall;
    result.cpu = CpuSeconds() - cpu;
    for (RawCoin& c : coins)
        if (c.age >= 0) world.removeRigidBody(c.body.get());
    for (RawBullet& b : bullets)
        if (b.live) world.removeRigidBody(b.body.get());
    for (RawEnemy& e : enemies)
        world.removeRigidBody(e.body.get());
    for (auto& s : statics)
        world.removeRigidBody(s.get());
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    return result;
}

} // namespace

// How well one engine run chased, in the figures the horde is held to against the crowd.
struct ChaseFigures {
    double overlaps = 0, median = 0, p90 = 0, stuck = 0, kills = 0;
};

ChaseFigures PrintChase(const char* name, int count, bool hordes, const char* picture) {
    Chase chase;
    chase.picture = picture;
    const Result r = RunEngine(count, nullptr, hordes, &chase);
    const size_t never = static_cast<size_t>(
        std::count(chase.contactTimes.begin(), chase.contactTimes.end(), static_cast<float>(INFINITY)));
    ChaseFigures figures;
    figures.overlaps = chase.overlapPairs / chase.frames;
    figures.median = chase.Percentile(0.5f);
    figures.p90 = chase.Percentile(0.9f);
    figures.stuck = chase.stuckEpisodes;
    figures.kills = r.kills;
    std::printf(
        "N=%3d  %-10s overlapping pairs per frame %9.3f  spawn to contact median %6.2f s, p90 %6.2f s "
        "(%zu spawns, %zu never)  stuck %d times (%.2f agents per frame)  in walls %.0f agent-frames  kills "
        "%d\n",
        count, name, figures.overlaps, figures.median, figures.p90, chase.contactTimes.size(), never,
        chase.stuckEpisodes, chase.stuckAgentFrames / chase.frames, chase.inWalls, r.kills);
    std::fflush(stdout);
    return figures;
}

// The horde's chase against the crowd's: no figure more than 10 % worse (fewer kills is worse, more of
// anything else is). A crowd figure of 0 allows none.
void ChaseTarget(int count) {
    const ChaseFigures crowd = PrintChase("crowd", count, false, nullptr);
    const ChaseFigures horde = PrintChase("horde", count, true, nullptr);
    struct Figure {
        const char* name;
        double crowd, horde;
        bool moreIsWorse;
    } figures[] = {{"overlapping pairs per frame", crowd.overlaps, horde.overlaps, true},
                   {"spawn to contact median s", crowd.median, horde.median, true},
                   {"p90 s", crowd.p90, horde.p90, true},
                   {"stuck", crowd.stuck, horde.stuck, true},
                   {"kills", crowd.kills, horde.kills, false}};
    std::string text, worse;
    for (const Figure& f : figures) {
        const bool bad = f.moreIsWorse ? f.horde > f.crowd * 1.1 : f.horde < f.crowd * 0.9;
        text += bench::Format("%s%s %.3g (crowd %.3g)", text.empty() ? "" : ", ", f.name, f.horde, f.crowd);
        if (bad) worse += std::string(worse.empty() ? "" : ", ") + f.name;
    }
    bench::Target(
        bench::Format("wave: N=%d chase of the horde no worse than the crowd's by more than 10%%", count),
        worse.empty(), text + (worse.empty() ? "" : "; worse: " + worse));
}

// One N: the engine with hordes against the raw program driving the horde, the engine with hordes off
// against the raw program with the same crowd rules, the naive raw run; interleaved, best wall counts.
void Table(int repetitions, int count) {
    enum { HORDE, RAW_HORDE, CROWD, RAW_CROWD, NAIVE, KINDS };
    Result best[KINDS];
    for (Result& r : best)
        r.wall = 1e30;
    for (int rep = 0; rep < repetitions; ++rep) {
        const Result runs[KINDS] = {RunEngine(count, nullptr, true), RunRaw(count, false, true),
                                    RunEngine(count, nullptr, false), RunRaw(count, false),
                                    RunRaw(count, true)};
        for (int k = 0; k < KINDS; ++k)
            if (runs[k].wall < best[k].wall) best[k] = runs[k];
    }
    std::printf("N=%3d  engine %7.3f s (cpu %7.3f, %3d kills)  raw-horde %7.3f s (cpu %7.3f, %3d kills)  "
                "engine-crowd %7.3f s (cpu %7.3f, %3d kills)  raw-crowd %7.3f s (cpu %7.3f, %3d kills)  "
                "raw-naive %7.3f s (cpu %7.3f, %3d kills)  allocations after warm-up: engine %llu, "
                "engine-crowd %llu (%s)\n",
                count, best[HORDE].wall, best[HORDE].cpu, best[HORDE].kills, best[RAW_HORDE].wall,
                best[RAW_HORDE].cpu, best[RAW_HORDE].kills, best[CROWD].wall, best[CROWD].cpu,
                best[CROWD].kills, best[RAW_CROWD].wall, best[RAW_CROWD].cpu, best[RAW_CROWD].kills,
                best[NAIVE].wall, best[NAIVE].cpu, best[NAIVE].kills,
                static_cast<unsigned long long>(best[HORDE].allocations),
                static_cast<unsigned long long>(best[CROWD].allocations), bench::CountingMethod());
    std::fflush(stdout);
    auto over = [&](int a, int b) {
        return bench::Format("%.2fx: %.3f s against %.3f s", best[a].wall / best[b].wall, best[a].wall,
                             best[b].wall);
    };
    bench::Target(
        bench::Format("wave: N=%d engine with hordes at most 1.2x the raw program driving the horde", count),
        best[HORDE].wall <= 1.2 * best[RAW_HORDE].wall, over(HORDE, RAW_HORDE));
    bench::Target(
        bench::Format("wave: N=%d engine with hordes off at most 1.2x the raw run with its crowd rules",
                      count),
        best[CROWD].wall <= 1.2 * best[RAW_CROWD].wall, over(CROWD, RAW_CROWD));
    if (count == 200 || count == 500)
        bench::Target(
            bench::Format("wave: N=%d horde engine at least 2x faster than the crowd engine", count),
            best[CROWD].wall >= 2 * best[HORDE].wall, over(CROWD, HORDE));
    else
        bench::Shown(bench::Format("wave: N=%d crowd engine over the horde engine", count),
                     over(CROWD, HORDE));
    if (count == 500)
        bench::Target("wave: N=500 horde engine at least 3x faster than the naive raw run",
                      best[NAIVE].wall >= 3 * best[HORDE].wall, over(NAIVE, HORDE));
    else
        bench::Shown(bench::Format("wave: N=%d naive raw run over the horde engine", count),
                     over(NAIVE, HORDE));
    for (int k : {HORDE, CROWD})
        bench::Target(
            bench::Format("wave: N=%d %s allocates 0 after warm-up", count,
                          k == HORDE ? "engine with hordes" : "engine with hordes off"),
            best[k].allocations == 0,
            bench::Format("%llu allocations", static_cast<unsigned long long>(best[k].allocations)));
}

// The horde against the crowd: the engine as it was (every agent a crowd agent) and as it is (a shared
// destination makes a horde), and the same two schemes driven straight on the libraries, interleaved;
// then how well each engine run chases. `picture`: a prefix for PNGs of the last frame at N = 500.
int Hordes(int repetitions, const std::vector<int>& counts, const char* picture) {
    std::printf("wave_bench hordes: 30 simulated s, %d interleaved repetitions, best wall (its CPU)\n",
                repetitions);
    for (int count : counts) {
        Result best[4];
        for (Result& r : best)
            r.wall = 1e30;
        for (int rep = 0; rep < repetitions; ++rep) {
            const Result runs[4] = {RunEngine(count, nullptr, false), RunEngine(count, nullptr, true),
                                    RunRaw(count, false), RunRaw(count, false, true)};
            for (int k = 0; k < 4; ++k)
                if (runs[k].wall < best[k].wall) best[k] = runs[k];
        }
        std::printf("N=%3d  engine-crowd %7.3f s (cpu %7.3f, %3d kills)  engine-horde %7.3f s (cpu %7.3f, "
                    "%3d kills)  "
                    "raw-crowd %7.3f s  raw-horde %7.3f s  crowd/horde %.2f  engine-horde/raw-horde %.2f  "
                    "engine-horde allocations after warm-up %llu\n",
                    count, best[0].wall, best[0].cpu, best[0].kills, best[1].wall, best[1].cpu, best[1].kills,
                    best[2].wall, best[3].wall, best[0].wall / best[1].wall, best[1].wall / best[3].wall,
                    static_cast<unsigned long long>(best[1].allocations));
        std::fflush(stdout);
    }
    for (int count : counts) {
        std::string before, after;
        if (picture && count == 500) {
            before = std::string(picture) + "-crowd-500.png";
            after = std::string(picture) + "-horde-500.png";
        }
        PrintChase("crowd", count, false, before.empty() ? nullptr : before.c_str());
        PrintChase("horde", count, true, after.empty() ? nullptr : after.c_str());
    }
    return 0;
}

int main(int argc, char** argv) {
    int repetitions =
        7; // a shared machine's speed swings by a third from run to run; the best of seven holds
    if (argc > 1) repetitions = std::max(1, std::atoi(argv[1]));
    std::printf(
        "wave_bench: 30 simulated s (1800 frames, 1500 physics steps), %d interleaved repetitions, best "
        "wall (its CPU)\n",
        repetitions);
    if (argc > 3) {
        // One run of one kind per repetition, for pairing with an outside program run by run, or a profile.
        const char* kinds[4] = {"engine", "engine-crowd", "raw-horde", "raw-crowd"};
        int kind = -1;
        for (int k = 0; k < 4; ++k)
            if (std::strcmp(argv[3], kinds[k]) == 0) kind = k;
        if (kind >= 0) {
            const int count = std::max(1, std::atoi(argv[2]));
            for (int rep = 0; rep < repetitions; ++rep) {
                const Result r =
                    kind < 2 ? RunEngine(count, nullptr, kind == 0) : RunRaw(count, false, kind == 2);
                std::printf("N=%d %s wall_s=%.3f cpu_s=%.3f kills=%d allocations_after_warm_up=%llu\n", count,
                            kinds[kind], r.wall, r.cpu, r.kills,
                            static_cast<unsigned long long>(r.allocations));
            }
            return 0;
        }
    }
    if (argc > 3 && std::strcmp(argv[3], "chase") == 0) { // the chase only, crowd and horde
        const int count = std::max(1, std::atoi(argv[2]));
        PrintChase("crowd", count, false, nullptr);
        PrintChase("horde", count, true, argc > 4 ? argv[4] : nullptr);
        return 0;
    }
    if (argc > 3 && std::strcmp(argv[3], "hordes") == 0) {
        std::vector<int> counts{50, 200, 500};
        if (std::atoi(argv[2]) > 0) counts = {std::atoi(argv[2])};
        return Hordes(repetitions, counts, argc > 4 ? argv[4] : nullptr);
    }
    const bool splitOnly = argc > 3 && std::strcmp(argv[3], "split") == 0;
    std::vector<int> counts{50, 200, 500};
    if (splitOnly) counts.clear();
    if (argc > 2 && !splitOnly) counts = {std::max(1, std::atoi(argv[2]))}; // one N only
    for (int count : counts)
        Table(repetitions, count);
    for (int count : counts)
        ChaseTarget(count);
    bench::PrintTargets();
    if (argc > 3 && !splitOnly) return 0; // no split
    const int splitCount = splitOnly ? std::max(1, std::atoi(argv[2])) : 500;
    PhaseClock phases;
    const Result split = RunEngine(splitCount, &phases);
    const double physics = phases.total[static_cast<size_t>(FramePhase::PhysicsStep)];
    const double navigation = phases.total[static_cast<size_t>(FramePhase::Navigation)];
    const double render = phases.total[static_cast<size_t>(FramePhase::Render)];
    const double ms = 1000.0 / FRAMES;
    std::printf(
        "N=%d engine frame %.3f ms: physics world %.3f, navigation %.3f, render-list build %.3f, game "
        "logic and the rest (hooks, contacts, destruction) %.3f; on average %.0f agents avoiding, %.0f "
        "standing\n",
        splitCount, split.wall * ms, physics * ms, navigation * ms, render * ms,
        (split.wall - physics - navigation - render) * ms, phases.avoiding / FRAMES, phases.holding / FRAMES);
    return 0;
}
