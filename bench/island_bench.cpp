// What a frame of the real island scene costs (every system, the HUD and the render step), then the
// same with 500 extra identical rocks on the island: sharing a mesh and a material, they should cost a
// draw call or so, not 500. Drawn offscreen with GL when a context can be made (SDL's offscreen
// driver), otherwise batched for the headless backend. ISLEHOLD_BENCH_SHOT=FILE.png saves the frame.
#include "support/CountingAllocator.h"

#include "content/Content.h"
#include "content/Island.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Objects.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneLoader.h"
#include "platform/core/SceneObject.h"
#include "platform/device/Device.h"
#include "platform/device/Window.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/GLBackend.h"
#include "platform/render/RenderSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace platform;

namespace {

constexpr float FRAME = 1.0f / 60;

struct Rig {
    Engine engine;
    std::unique_ptr<PrefStore> store = PrefStore::OpenInMemory();
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> render;
    bool gl = false;
    bool built = false;

    explicit Rig(int extraRocks) {
        Log::SetEchoLevel(LogLevel::Warning);
        WindowOptions options;
        options.offscreen = true;
        options.vsync = false;
        std::string error;
        window = Window::Open(options, &error);
        std::unique_ptr<RenderBackend> backend;
        if (window) backend = GLBackend::Create(*window, &error);
        gl = backend != nullptr;
        render = RenderSystem::Install(engine, std::move(backend));
        Device::SetScreenSize(540, 960);
        Prefs::Use(store.get());
        Prefs::SetInt("tutorial", 1); // a returning player: no tutorial overlay
        if (!content::RegisterContent(ISLEHOLD_CONTENT_DIR)) return;
        SceneManager::LoadScene(content::ISLAND_SCENE);
        engine.RunFrame(FRAME);
        built = true;
        AddRocks(extraRocks);
    }

    ~Rig() {
        engine.Shutdown();
        render.reset();
        window.reset();
        Prefs::Use(nullptr);
    }

    // Copies of one of the island's rocks, in rows across the home island in front of the camera.
    void AddRocks(int count) {
        SceneObject* rock = engine.GetScene().FindObject("Island/HomeRocks/Rock1");
        if (!rock || count == 0) return;
        SceneObject* parent = SceneObject::Create("ExtraRocks");
        for (int i = 0; i < count; ++i) {
            SceneObject* copy = Instantiate(*rock, &parent->GetTransform());
            copy->GetTransform().SetPosition(
                {static_cast<float>(i % 25) * 0.36f - 4.5f, 0.1f, static_cast<float>(i / 25) * 0.3f - 5.5f});
            copy->GetTransform().SetLocalScale({0.25f, 0.25f, 0.25f});
        }
    }
};

void BM_IslandFrame(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    if (!rig.built) {
        state.SkipWithError("the island's content could not be loaded");
        return;
    }
    for (int i = 0; i < 3; ++i)
        rig.engine.RunFrame(FRAME); // uploads and first-use work
    for (auto _ : state)
        rig.engine.RunFrame(FRAME);
    const RenderStats& stats = rig.render->Stats();
    state.SetLabel(rig.gl ? "gl offscreen" : "headless");
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["shadowCalls"] = stats.shadowDrawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
}
// The driver draws on threads of its own: wall time per frame, and the whole process's CPU time.
BENCHMARK(BM_IslandFrame)
    ->Arg(0)
    ->Arg(500)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

constexpr int STEADY_FRAMES = 60;

void Report(int extraRocks) {
    Rig rig(extraRocks);
    if (!rig.built) {
        std::printf("the island's content could not be loaded\n");
        return;
    }
    for (int i = 0; i < 120; ++i) // every buffer at its size
        rig.engine.RunFrame(FRAME);
    bench::AllocationScope allocations;
    for (int i = 0; i < STEADY_FRAMES; ++i)
        rig.engine.RunFrame(FRAME);
    const RenderStats& stats = rig.render->Stats();
    std::printf("%-22s %-12s draw calls %3d (shadow pass %d), instances %4d, triangles %6d, allocations per "
                "steady frame %.1f (and %.1f in the driver)\n",
                extraRocks ? "island + 500 rocks" : "island scene", rig.gl ? "gl offscreen" : "headless",
                stats.drawCalls, stats.shadowDrawCalls, stats.instances, stats.triangles,
                static_cast<double>(allocations.Count()) / STEADY_FRAMES,
                static_cast<double>(allocations.DriverCount()) / STEADY_FRAMES);
    if (const char* shot = std::getenv("ISLEHOLD_BENCH_SHOT"); shot && rig.gl)
        rig.render->Screenshot(extraRocks ? std::string(shot) + ".rocks.png" : std::string(shot));
}

} // namespace

int main(int argc, char** argv) {
    Report(0);
    Report(500);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
