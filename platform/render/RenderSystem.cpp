/*
 * Turns the scene into one RenderFrame per call and passes it to the backend, either to show it or
 * to read it back as pixels. Render and Capture both go through BuildFrame, which refills the same
 * frame member, so the frame and its statistics describe the latest build, whichever of the two
 * asked for it. Camera and light values go in first because the mesh and shadow batchers read them
 * from the frame; world quads and the UI list follow, and the counts come last.
 */
#include "platform/render/RenderSystem.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/device/Device.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/Camera.h"
#include "platform/render/Font.h"
#include "platform/render/HeadlessBackend.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/PngFile.h"
#include "platform/render/RendererGrid.h"

#include <algorithm>

namespace platform {

// The engine is given only a reference while the caller gets ownership, so the returned pointer
// must be kept for as long as rendering should go on; its destructor takes the system out again. A
// null backend becomes a headless one.
std::unique_ptr<RenderSystem> RenderSystem::Install(Engine& engine, std::unique_ptr<RenderBackend> backend) {
    if (!backend) backend = std::make_unique<HeadlessBackend>();
    std::unique_ptr<RenderSystem> system(new RenderSystem(engine, std::move(backend)));
    engine.RegisterPhase(*system, FramePhase::Render);
    return system;
}

// Fonts that fail to load are logged and construction goes on. `faces` holds raw pointers to both
// fonts, so they have to live as long as it is used.
RenderSystem::RenderSystem(Engine& owner, std::unique_ptr<RenderBackend> chosen)
    : engine(&owner), backend(std::move(chosen)) {
    std::string error;
    regularFont = Font::Load(Font::REGULAR_PATH, Font::DRAW_PIXEL_SIZE, &error);
    if (!regularFont) Log::Error(error + "; texts will not be drawn");
    boldFont = Font::Load(Font::BOLD_PATH, Font::DRAW_PIXEL_SIZE, &error);
    if (!boldFont && regularFont) Log::Warning(error + "; bold texts use the regular face");
    faces = {regularFont.get(), boldFont.get()};
    defaultMaterial = std::make_shared<Material>("Default", Color::White());
}

// The engine may be gone already, or another one may have taken its place, so the stored pointer
// is used only when it is still the current engine.
RenderSystem::~RenderSystem() {
    if (Engine::Exists() && &Engine::Current() == engine) engine->RemoveSystem(*this);
}

Font* RenderSystem::GetFont(bool bold) const {
    return faces.Face(bold);
}

void RenderSystem::Render() {
    if (paused) {
        // No frame, but the grid catches up with its renderers now and then, so its change queue
        // stays short however long the pause (a pooled renderer switched off and on queues again).
        if (RendererGrid* grid = engine->BuiltIn<RendererGrid>(); grid && ++pausedFrames % 30 == 0)
            grid->Refresh();
        return;
    }
    int width = 0, height = 0;
    // This has to come before BuildFrame, which takes its size from Device. A target of zero width
    // or height leaves the last size in place.
    if (backend->TargetSize(width, height) && width > 0 && height > 0 &&
        (width != Device::ScreenWidth() || height != Device::ScreenHeight()))
        Device::SetScreenSize(width, height); // cameras and canvases follow the window
    BuildFrame(Device::ScreenWidth(), Device::ScreenHeight());
    backend->Draw(frame);
}

// Builds a new frame even while paused, at the Device size. The width and height are set even when
// the backend then fails.
bool RenderSystem::Capture(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error) {
    BuildFrame(Device::ScreenWidth(), Device::ScreenHeight());
    width = frame.width;
    height = frame.height;
    return backend->DrawOffscreen(frame, rgba, error);
}

bool RenderSystem::Screenshot(const std::string& path, std::string* error) {
    int width = 0, height = 0;
    std::string why;
    // Both steps report into `why`, and no file is attempted when the capture fails.
    if (Capture(captureScratch, width, height, &why) &&
        PngFile::Write(path, captureScratch.data(), width, height, why))
        return true;
    std::string message = "Screenshot '" + path + "' not written: " + why;
    Log::Error(message);
    if (error) *error = message;
    return false;
}

ScreenDrawSource* RenderSystem::ScreenSource() {
    // Render sits below the UI and never names it; the UI built-in offers its list through the interface.
    EngineSystem* ui = engine->BuiltIn(BuiltInSystem::UI);
    // The cast is repeated only when the built-in changes. Without a UI the source is null and the
    // screen list stays empty.
    if (ui != screenSystem) {
        screenSystem = ui;
        screenSource = dynamic_cast<ScreenDrawSource*>(ui);
    }
    return screenSource;
}

void RenderSystem::BuildFrame(int width, int height) {
    frame.Clear();
    frame.width = width;
    frame.height = height;

    Scene& scene = engine->GetScene();
    Camera* camera = Camera::Main();
    Light* light = Light::Main();
    if (camera) BuildCamera(*camera);
    if (light) BuildLight(*light);
    if (RendererGrid* grid = engine->BuiltIn<RendererGrid>()) {
        Bounds focus;
        // BuildLight has just set frame.shadows, so this covers both the light's switch and its
        // strength.
        const bool shadowed = light && frame.shadows;
        const bool focused = shadowed && ShadowBatcher::Focus(frame, *light, focus);
        // Without a focus box, only the view decides which renderers are gathered. The shadow
        // batcher takes this result as input, so it has to run second.
        meshes.Build(*grid, defaultMaterial, focused ? &focus : nullptr, frame);
        if (shadowed) shadows.Build(meshes, *grid, *defaultMaterial, *light, frame);
    }
    if (camera) worldQuads.Build(scene, *camera, faces, frame);
    screenList.Clear();
    if (ScreenDrawSource* source = ScreenSource()) source->BuildScreenDrawList(screenList);
    screen.Build(screenList, faces, frame);
    CountStats();
}

void RenderSystem::BuildCamera(const Camera& camera) {
    frame.hasCamera = true;
    frame.view = camera.WorldToCameraMatrix();
    frame.projection = camera.ProjectionMatrix();
    frame.cameraPosition = camera.GetTransform().Position();
    frame.gradientBackground = camera.clearFlags == Camera::ClearFlags::Gradient;
    frame.backgroundColor = camera.backgroundColor;
    frame.horizonColor = camera.horizonColor;
    frame.fog = camera.fog;
    frame.fogColor = camera.fogColor;
    frame.fogStart = camera.fogStart;
    // Keeps the end past the start: a start of 10 with an end of 5 gives 10.001.
    frame.fogEnd = std::max(camera.fogEnd, camera.fogStart + 1e-3f);
}

void RenderSystem::BuildLight(const Light& light) {
    frame.hasLight = true;
    frame.lightDirection = light.GetTransform().Forward().Normalized();
    frame.lightColor = light.color * light.intensity;
    frame.ambientColor = light.ambientColor;
    // A strength of 0 or less drops the shadow pass altogether; 1.5 is clamped to 1.
    frame.shadows = light.shadows && light.shadowStrength > 0;
    frame.shadowStrength = Mathf::Clamp01(light.shadowStrength);
}

void RenderSystem::CountStats() {
    stats = RenderStats();
    for (const auto* batches : {&frame.opaqueBatches, &frame.transparentBatches})
        for (const MeshBatch& batch : *batches) {
            ++stats.drawCalls;
            stats.instances += static_cast<int>(batch.instanceCount);
            // A mesh of 12 triangles with 5 instances adds 60 triangles but one draw call.
            stats.triangles += static_cast<int>(batch.mesh->TriangleCount() * batch.instanceCount);
        }
    stats.drawCalls += static_cast<int>(frame.worldBatches.size() + frame.uiBatches.size());
    // Quads are stored as plain triangles, so the 6 vertices of one quad count as 2.
    stats.triangles += static_cast<int>((frame.worldVertices.size() + frame.uiVertices.size()) / 3);
    stats.shadowDrawCalls = frame.shadows ? static_cast<int>(frame.shadowBatches.size()) : 0;
}

} // namespace platform
