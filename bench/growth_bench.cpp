// What a frame costs as the scene grows with things that ask for no work: the real island plus 0, 100,
// 500 and 2,000 inert objects (a mesh renderer and a box collider each, static, no game logic, placed
// far out at sea where nothing of them is seen), with the render lists built for the headless backend
// and drawn with GL offscreen
// (SDL's offscreen driver); and the joystick's raycast against 0, 500 and 2,000 static colliders.
// Every case is one line, all in one run; a table at the end sets each against its case with 0.
// Targets: 2,000 inert objects cost the headless frame at most 1.1x the frame with none (static
// colliders cost nothing per step), the GL frame at most 1.3x, with as many draw calls; a raycast
// against 2,000 static colliders at most 3x one against none. The same 2,000 objects are also set
// around the character, in the camera's view and among the character's body and its triggers, so a
// cost that grows with statics nearby is shown too (it has no bound: those are drawn and touched). Times are
// wall time, CPU time is the whole process's (the GL driver draws on threads of its own).
#include "support/CountingAllocator.h"
#include "support/Targets.h"

#include "content/Content.h"
#include "content/InputAndCamera.h"
#include "content/Island.h"
#include "content/Layers.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/device/Window.h"
#include "platform/geometry/Mesh.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/LayerMask.h"
#include "platform/physics/Physics.h"
#include "platform/physics/SphereCollider.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr float FRAME = 1.0f / 60;
constexpr int WARM_UP_FRAMES = 120; // uploads, first-use work and every buffer at its size

// The island's layers by number: what the joystick's ray looks for, and what else stands about.
constexpr int GROUND = content::GROUND_LAYER, BUILDING = content::BUILDING_LAYER,
              ENEMY = content::ENEMY_LAYER;

struct IslandRig {
    Engine engine;
    std::unique_ptr<PrefStore> store = PrefStore::OpenInMemory();
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> render;
    std::string error;

    IslandRig(bool gl, int inert, bool nearby = false) {
        Log::SetEchoLevel(LogLevel::Warning);
        std::unique_ptr<RenderBackend> backend;
        if (gl) {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            WindowOptions options;
            options.offscreen = true;
            options.vsync = false;
            window = Window::Open(options, &error);
            if (!window) return;
            backend = GLBackend::Create(*window, &error);
            if (!backend) return;
        }
        render = RenderSystem::Install(engine, std::move(backend)); // headless when none
        Device::SetScreenSize(540, 960);
        Prefs::Use(store.get());
        Prefs::SetInt("tutorial", 1); // a returning player: no tutorial overlay
        if (!content::RegisterContent(ISLEHOLD_CONTENT_DIR)) {
            error = "the island's content could not be loaded";
            render.reset();
            return;
        }
        SceneManager::LoadScene(content::ISLAND_SCENE);
        engine.RunFrame(FRAME);
        if (nearby)
            AddNearby(inert);
        else
            AddInert(inert);
    }

    ~IslandRig() {
        engine.Shutdown();
        render.reset();
        window.reset();
        Prefs::Use(nullptr);
    }

    bool Ready() const { return render != nullptr; }

    // A field of boxes sharing one mesh and one material, on the ground's level but 2 km out to sea.
    // Behind the camera would not do: the sun throws their shadows forward onto the island, so they
    // would be part of the picture. This far they lie beyond the camera's far plane from anywhere
    // on the island and far outside the shadow map, which covers only tens of metres around the view.
    void AddInert(int count) {
        const Vector3 corner{-2000, 0.5f, -2000};
        for (int i = 0; i < count; ++i) {
            const float column = static_cast<float>(i % 50), row = static_cast<float>(i / 50);
            AddCrate(corner + Vector3{column * 2, 0, row * 2}, 1);
        }
    }

    // Half-metre crates a metre apart on a 45 m square centred on the character, all but the cells
    // it stands in: in view, inside its enemy detector's reach, and around its body in the broadphase.
    void AddNearby(int count) {
        const SceneObject* player = engine.GetScene().FindObject(content::PLAYER_NAME);
        const Vector3 centre = player ? player->GetTransform().Position() : Vector3::Zero();
        for (int cell = 0, placed = 0; placed < count; ++cell) {
            const int column = cell % 45 - 22, row = cell / 45 - 22;
            if (std::abs(column) <= 1 && std::abs(row) <= 1) continue;
            AddCrate(centre + Vector3{static_cast<float>(column), 0.25f, static_cast<float>(row)}, 0.5f);
            ++placed;
        }
    }

    void AddCrate(Vector3 position, float size) {
        if (!crates) {
            crates = &SceneObject::Create("Inert")->GetTransform();
            crateMesh = Mesh::Box();
            crateMaterial = std::make_shared<Material>("Inert", Color(0.6f, 0.6f, 0.65f));
        }
        SceneObject* object = SceneObject::Create("Crate", crates);
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetLocalScale(Vector3::One() * size);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetMesh(crateMesh);
        renderer->SetMaterial(crateMaterial);
        object->AddComponent<BoxCollider>();
    }
    Transform* crates = nullptr;
    std::shared_ptr<Mesh> crateMesh;
    std::shared_ptr<Material> crateMaterial;
};

void IslandFrame(benchmark::State& state, bool gl, bool nearby = false) {
    const int inert = static_cast<int>(state.range(0));
    IslandRig rig(gl, inert, nearby);
    if (!rig.Ready()) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    for (int i = 0; i < WARM_UP_FRAMES; ++i)
        rig.engine.RunFrame(FRAME);
    // Counted around each frame only, so the benchmark's own bookkeeping stays out of the figure.
    uint64_t ours = 0, driver = 0;
    for (auto _ : state) {
        const bench::AllocationScope scope;
        rig.engine.RunFrame(FRAME);
        ours += scope.Count();
        driver += scope.DriverCount();
    }
    const RenderStats& stats = rig.render->Stats();
    const double frames = static_cast<double>(state.iterations());
    state.SetLabel(rig.render->Backend().Name());
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["shadowCalls"] = stats.shadowDrawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["allocs/frame"] = static_cast<double>(ours) / frames;
    state.counters["driverAllocs/frame"] = static_cast<double>(driver) / frames;
}

void BM_IslandFrameHeadless(benchmark::State& state) {
    IslandFrame(state, false);
}
void BM_IslandFrameGL(benchmark::State& state) {
    IslandFrame(state, true);
}
// The island frame's cases: 0, 100, 500 and 2,000 inert objects, each warmed up so that the first one
// does not pay for a cold machine and flatter the ratios.
void InertCases(benchmark::internal::Benchmark* b) {
    b->ArgName("inert")->Arg(0)->Arg(100)->Arg(500)->Arg(2000)->MinWarmUpTime(0.5);
    b->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_IslandFrameHeadless)->Apply(InertCases);
BENCHMARK(BM_IslandFrameGL)->Apply(InertCases);

void BM_IslandFrameNearbyHeadless(benchmark::State& state) {
    IslandFrame(state, false, true);
}
void BM_IslandFrameNearbyGL(benchmark::State& state) {
    IslandFrame(state, true, true);
}
void NearbyCases(benchmark::internal::Benchmark* b) {
    b->ArgName("nearby")->Arg(0)->Arg(2000)->MinWarmUpTime(0.5);
    b->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_IslandFrameNearbyHeadless)->Apply(NearbyCases);
BENCHMARK(BM_IslandFrameNearbyGL)->Apply(NearbyCases);

// A ground and rows of static boxes and balls over the island, none of them moving.
struct StaticWorld {
    Engine engine;

    explicit StaticWorld(int colliders) {
        Log::SetEcho(false);
        SceneObject* ground = SceneObject::Create("Ground");
        ground->SetLayer(GROUND);
        ground->AddComponent<BoxCollider>()->SetSize({60, 1, 60});
        for (int i = 0; i < colliders; ++i) {
            SceneObject* object = SceneObject::Create("Thing");
            object->SetLayer(i % 2 ? BUILDING : ENEMY);
            object->GetTransform().SetPosition(
                {static_cast<float>(i % 45) * 1.25f - 27.5f, 1, static_cast<float>(i / 45) * 1.25f - 27.5f});
            if (i % 3)
                object->AddComponent<SphereCollider>()->SetRadius(0.5f);
            else
                object->AddComponent<BoxCollider>();
        }
        engine.RunFrame(FRAME);
    }
};

void BM_JoystickRaycast(benchmark::State& state) {
    StaticWorld world(static_cast<int>(state.range(0)));
    // From the camera's height down through the screen to the ground, on Ground and Building.
    const Ray ray({0, 12, -9}, Vector3{0, -12, 9});
    const int mask = LayerMask::MaskOf(GROUND) | LayerMask::MaskOf(BUILDING);
    RaycastHit hit;
    for (int i = 0; i < 10; ++i)
        Physics::Raycast(ray, 1000, mask, hit);
    int hits = 0;
    for (auto _ : state)
        hits += Physics::Raycast(ray, 1000, mask, hit) ? 1 : 0;
    state.counters["hit"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_JoystickRaycast)
    ->ArgName("colliders")
    ->Arg(0)
    ->Arg(500)
    ->Arg(2000)
    ->MinWarmUpTime(0.5) // the first case must not pay for a cold machine and flatter the ratios
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);

// Keeps the console lines and remembers each case for the table (the median, with repetitions).
class GrowthReporter : public benchmark::ConsoleReporter {
public:
    struct Case {
        double wall = 0, cpu = 0; // per iteration, in the case's unit
        const char* unit = "";
        std::map<std::string, double> counters;
        bool failed = false;
        bool median = false;
    };
    std::map<std::string, std::map<int64_t, Case>> families; // by function, then argument

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            Case& c = families[run.run_name.function_name][ArgumentOf(run.run_name.args)];
            if (c.median && !median) continue;
            c.median = median;
            c.failed = run.error_occurred;
            c.wall = run.GetAdjustedRealTime();
            c.cpu = run.GetAdjustedCPUTime();
            c.unit = benchmark::GetTimeUnitString(run.time_unit);
            for (const auto& [name, counter] : run.counters)
                c.counters[name] = counter.value;
        }
    }

    // "inert:2000" -> 2000
    static int64_t ArgumentOf(const std::string& args) {
        const size_t colon = args.find(':');
        return std::atoll(args.c_str() + (colon == std::string::npos ? 0 : colon + 1));
    }

    void PrintTable() const {
        std::printf("\nSide by side (wall time, process CPU; ratios of wall time against the case with 0)\n");
        const struct {
            const char* function;
            const char* title;
            double target; // 0: shown, with no bound
            bool drawCalls;
        } groups[] = {
            {"BM_IslandFrameHeadless", "island frame, render lists built (headless)", 1.1, true},
            {"BM_IslandFrameGL", "island frame, drawn with GL offscreen", 1.3, true},
            {"BM_JoystickRaycast", "joystick raycast against static colliders", 3.0, false},
            {"BM_IslandFrameNearbyHeadless", "island frame, the crates around the character (headless)", 0,
             true},
            {"BM_IslandFrameNearbyGL", "island frame, the crates around the character (GL offscreen)", 0,
             true},
        };
        for (const auto& group : groups) {
            auto found = families.find(group.function);
            if (found == families.end()) continue;
            const std::map<int64_t, Case>& cases = found->second;
            auto zero = cases.find(0);
            std::printf("%s\n", group.title);
            if (zero == cases.end() || zero->second.failed) {
                std::printf("  (no case with 0 to compare with)\n");
                continue;
            }
            const Case& base = zero->second;
            auto counter = [](const Case& c, const char* name) {
                auto it = c.counters.find(name);
                return it == c.counters.end() ? 0.0 : it->second;
            };
            int64_t largest = 0;
            for (const auto& [argument, c] : cases) {
                if (c.failed) {
                    std::printf("  +%-5lld skipped\n", static_cast<long long>(argument));
                    continue;
                }
                largest = argument;
                std::printf("  +%-5lld %9.2f %s wall %9.2f %s cpu  %5.2fx", static_cast<long long>(argument),
                            c.wall, c.unit, c.cpu, c.unit, c.wall / base.wall);
                if (group.drawCalls)
                    std::printf("  draw calls %3.0f (shadow %3.0f), instances %5.0f, allocs/frame %.1f ours, "
                                "%.1f driver",
                                counter(c, "drawCalls"), counter(c, "shadowCalls"), counter(c, "instances"),
                                counter(c, "allocs/frame"), counter(c, "driverAllocs/frame"));
                std::printf("\n");
            }
            if (largest == 0) continue;
            const Case& last = cases.at(largest);
            const double ratio = last.wall / base.wall;
            std::string figures =
                bench::Format("%.2fx: %.2f -> %.2f %s wall", ratio, base.wall, last.wall, base.unit);
            bool flat = true;
            if (group.drawCalls) {
                auto flatness = [&](const char* label, const char* name) {
                    const double from = counter(base, name), to = counter(last, name);
                    flat = flat && from == to;
                    figures += bench::Format("; %s %.0f -> %.0f (%s)", label, from, to,
                                             from == to ? "flat" : "grow");
                };
                flatness("draw calls", "drawCalls");
                flatness("shadow pass", "shadowCalls");
            }
            const std::string what =
                bench::Format("growth: %s, +%lld", group.title, static_cast<long long>(largest));
            if (group.target > 0)
                bench::Target(bench::Format("%s at most %.1fx the case with 0%s", what.c_str(), group.target,
                                            group.drawCalls ? ", draw calls flat" : ""),
                              ratio <= group.target && flat, figures);
            else
                bench::Shown(what, figures);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    GrowthReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable();
    bench::PrintTargets();
    benchmark::Shutdown();
    return 0;
}
