// What a frame of the renderer costs: a scene of about a hundred mixed objects (ground, buildings,
// trees, rocks, sprites, labels, a HUD), then the same with 500 extra identical boxes. Batching should
// keep the extra boxes to a draw call or so. Drawn offscreen with GL when a context can be made
// (SDL_VIDEODRIVER=offscreen), otherwise batched for the headless backend.
#include "support/CountingAllocator.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/device/Window.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/Camera.h"
#include "platform/render/GLBackend.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace platform;

namespace {

// Owns everything one measurement needs. Members are destroyed in reverse order, so the render
// system goes first, then the window its backend was created from, then the engine it was
// installed into.
struct Rig {
    Engine engine;
    std::unique_ptr<Window> window;
    std::unique_ptr<RenderSystem> render;
    bool gl = false;

    explicit Rig(int extraBoxes) {
        Log::SetEchoLevel(LogLevel::Warning);
        // The last argument, 0, keeps a value already in the environment, so a driver chosen by
        // the caller wins. It has to be set before the window opens.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions options;
        options.offscreen = true;
        // With vsync on, a frame could wait for the display and the timing would show the refresh
        // rate instead of the work.
        options.vsync = false;
        std::string error;
        window = Window::Open(options, &error);
        std::unique_ptr<RenderBackend> backend;
        // Without a window or a context, backend stays null and is passed to Install that way; gl
        // records which case this run got, for the labels and the screenshot.
        if (window) backend = GLBackend::Create(*window, &error);
        gl = backend != nullptr;
        render = RenderSystem::Install(engine, std::move(backend));
        Device::SetScreenSize(540, 960);
        Build(extraBoxes);
    }

    // Takes the mesh and material as shared pointers, so props built from the same pair refer to
    // the same two objects, which is what gives the renderer something to batch.
    static MeshRenderer* Place(const std::shared_ptr<Mesh>& mesh, const std::shared_ptr<Material>& material,
                               Vector3 position, Vector3 scale = Vector3::One()) {
        SceneObject* object = SceneObject::Create("Prop");
        object->GetTransform().SetPosition(position);
        object->GetTransform().SetLocalScale(scale);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->SetMesh(mesh);
        renderer->SetMaterial(material);
        return renderer;
    }

    // With extraBoxes at 0 this makes 113 scene objects: camera, sun, 2 ground pieces, 60 tree
    // parts, 16 rocks, 16 building parts, 6 coins, 4 labels and 7 for the HUD.
    void Build(int extraBoxes) {
        SceneObject* cameraObject = SceneObject::Create("Main Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->GetTransform().SetPosition({0, 18, -16});
        cameraObject->GetTransform().LookAt({0, 0, 2});
        Camera* camera = cameraObject->AddComponent<Camera>();
        camera->clearFlags = Camera::ClearFlags::Gradient;
        camera->fog = true;
        SceneObject* sun = SceneObject::Create("Sun");
        sun->GetTransform().SetEulerAngles({50, -30, 0});
        sun->AddComponent<Light>();

        auto material = [](const char* name, Color color) { return std::make_shared<Material>(name, color); };
        auto grass = material("grass", {0.36f, 0.7f, 0.32f}), sand = material("sand", {0.93f, 0.85f, 0.6f});
        auto wood = material("wood", {0.55f, 0.36f, 0.2f}), leaves = material("leaves", {0.2f, 0.55f, 0.25f});
        auto stone = material("stone", {0.6f, 0.6f, 0.65f}), roof = material("roof", {0.8f, 0.3f, 0.25f});
        // One mesh per shape, shared by the props below; calling Mesh::Box() for each prop instead
        // would give each its own mesh request and defeat the comparison.
        auto box = Mesh::Box(), cylinder = Mesh::Cylinder(), cone = Mesh::Cone(), sphere = Mesh::Sphere();
        Place(Mesh::Plane(40, 40, 4), sand, {0, -0.05f, 0});
        Place(Mesh::Cylinder(16, 1, 24), grass, {0, -0.5f, 0});
        for (int i = 0; i < 30; ++i) { // trees: trunk and crown
            // Six columns by five rows, 4 units apart, with x from -10 to 10 and z from -6 to 10.
            // Tree 13 is column 1, row 2, so it stands at x = -6, z = 2.
            float x = static_cast<float>(i % 6) * 4 - 10, z = static_cast<float>(i / 6) * 4 - 6;
            Place(cylinder, wood, {x, 0.75f, z}, {0.4f, 1.5f, 0.4f});
            Place(cone, leaves, {x, 2.2f, z}, {1.6f, 2, 1.6f});
        }
        for (int i = 0; i < 16; ++i)
            Place(sphere, stone, {static_cast<float>(i) - 8, 0.3f, 9}, {0.8f, 0.6f, 0.8f});
        for (int i = 0; i < 8; ++i) { // buildings: walls and roof
            float x = static_cast<float>(i) * 3 - 11;
            Place(box, wood, {x, 1, -9}, {2, 2, 2});
            Place(cone, roof, {x, 2.6f, -9}, {2.4f, 1.2f, 2.4f});
        }
        // Rows of 25 boxes spaced 0.8 apart, so 500 boxes fill 20 rows; box 30 is column 5, row 1,
        // at x = -6, z = -1.2. No other prop pairs box with stone, so the extra boxes add a mesh
        // and material combination the base scene lacks.
        for (int i = 0; i < extraBoxes; ++i)
            Place(box, stone,
                  {static_cast<float>(i % 25) * 0.8f - 10, 0.2f, static_cast<float>(i / 25) * 0.8f - 2},
                  {0.4f, 0.4f, 0.4f});

        // The six coins share this one sprite and its texture.
        auto icon = std::make_shared<Sprite>("coin", std::make_shared<Texture>(16, 16, Color::Yellow()));
        for (int i = 0; i < 6; ++i) {
            SceneObject* coin = SceneObject::Create("Coin");
            coin->GetTransform().SetPosition({static_cast<float>(i) * 2 - 5, 1, 4});
            auto* sprite = coin->AddComponent<SpriteRenderer>();
            sprite->sprite = icon;
            sprite->billboard = true;
        }
        for (int i = 0; i < 4; ++i) {
            SceneObject* label = SceneObject::Create("Price");
            label->GetTransform().SetPosition({static_cast<float>(i) * 5 - 7, 0.05f, 0});
            label->GetTransform().SetEulerAngles({90, 0, 0});
            auto* text = label->AddComponent<TextMesh>();
            // Gives four different strings, 25, 50, 75 and 100, so the labels do not share their
            // text.
            text->text = std::to_string(25 * (i + 1));
        }

        SceneObject* canvasObject = SceneObject::Create("HUD");
        RectTransform::Ensure(*canvasObject);
        canvasObject->AddComponent<Canvas>();
        for (int i = 0; i < 3; ++i) {
            SceneObject* panel = SceneObject::Create("Counter", &canvasObject->GetTransform());
            RectTransform& rect = RectTransform::Ensure(*panel);
            // Anchors and pivot sit on the same corner, so the position below is an offset from
            // it. The y offsets are -40, -170 and -300; with panels 110 high that leaves gaps of
            // 20.
            rect.SetAnchors({0, 1}, {0, 1});
            rect.pivot = {0, 1};
            rect.SetAnchoredPosition({40, -40 - 130.0f * static_cast<float>(i)});
            rect.SetSizeDelta({320, 110});
            panel->AddComponent<Image>()->color = Color(0, 0, 0, 0.4f);
            SceneObject* label = SceneObject::Create("Value", &panel->GetTransform());
            RectTransform::Ensure(*label).Stretch();
            auto* text = label->AddComponent<Text>();
            text->text = "WOOD <color=#FFD000>" + std::to_string(10 * i) + "</color>";
            text->fontSize = 60;
            text->alignment = TextAnchor::MiddleCenter;
        }
    }
};

// The benchmark argument is the number of extra boxes. The rig is built and warmed up before the
// timed loop, so neither scene construction nor first uploads count towards the frame time.
void BM_Frame(benchmark::State& state) {
    Rig rig(static_cast<int>(state.range(0)));
    for (int i = 0; i < 3; ++i)
        rig.engine.RunFrame(1.0f / 60); // uploads and first-use work
    for (auto _ : state)
        rig.engine.RunFrame(1.0f / 60);
    const RenderStats& stats = rig.render->Stats();
    state.SetLabel(rig.gl ? "gl offscreen" : "headless");
    // Set once after the loop from the render system's statistics, as plain values that are not
    // divided by the iteration count.
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
}
// The driver draws on threads of its own: wall time per frame, and the whole process's CPU time.
BENCHMARK(BM_Frame)->Arg(0)->Arg(500)->UseRealTime()->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Both the length of the counted run and the divisor of the averages in Report, so the two cannot
// drift apart.
constexpr int STEADY_FRAMES = 60;

// Prints one line of batching and allocation figures for a scene, outside the benchmark library,
// because allocations are counted over a fixed number of frames here.
void Report(int extraBoxes) {
    Rig rig(extraBoxes);
    for (int i = 0; i < 120; ++i) // every buffer at its size
        rig.engine.RunFrame(1.0f / 60);
    // Takes its starting counts here, after construction and warm-up, so only the steady frames
    // are included. 90 allocations over the 60 frames would print as 1.5.
    bench::AllocationScope allocations;
    for (int i = 0; i < STEADY_FRAMES; ++i)
        rig.engine.RunFrame(1.0f / 60);
    const RenderStats& stats = rig.render->Stats();
    // The counts are arguments, evaluated before printf runs, so what this call itself allocates
    // is not in them.
    std::printf("%-24s %-12s draw calls %3d (shadow pass %d), instances %4d, triangles %6d, allocations per "
                "steady frame %.1f (and %.1f in the driver)\n",
                extraBoxes ? "scene + 500 boxes" : "scene of ~100 objects",
                rig.gl ? "gl offscreen" : "headless", stats.drawCalls, stats.shadowDrawCalls, stats.instances,
                stats.triangles, static_cast<double>(allocations.Count()) / STEADY_FRAMES,
                static_cast<double>(allocations.DriverCount()) / STEADY_FRAMES);
    // Needs a real GL picture, and only the scene without extra boxes is saved, so the second
    // report does not overwrite the file. It comes after the counts are printed and cannot disturb
    // them.
    if (const char* shot = std::getenv("ISLEHOLD_BENCH_SHOT"); shot && rig.gl && extraBoxes == 0)
        rig.render->Screenshot(shot);
}

} // namespace

// The reports run before the library parses its flags, so they print on every run, whatever
// benchmark filter is given. Each Report destroys its rig on return, so the two scenes never exist
// together.
int main(int argc, char** argv) {
    Report(0);
    Report(500);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
