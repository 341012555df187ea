#pragma once
// RenderSystem: the engine's render step. Each frame it builds a RenderFrame of what the main camera
// sees under the main light (MeshBatcher, ShadowBatcher, WorldQuadBatcher) and of what the UI puts on
// screen (the UI system's ScreenDrawList, batched by ScreenBatcher), and hands it to its backend:
// GLBackend draws, HeadlessBackend only counts. Install() attaches it to an engine; the returned owner
// detaches it when destroyed.
#include "platform/core/Engine.h"
#include "platform/render/MeshBatcher.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/ScreenBatcher.h"
#include "platform/render/ScreenDrawList.h"
#include "platform/render/ShadowBatcher.h"
#include "platform/render/WorldQuadBatcher.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Camera;
class Font;
class Light;

class RenderSystem final : public EngineSystem {
public:
    // Attaches a render system with this backend (a headless one when null) to the engine.
    static std::unique_ptr<RenderSystem> Install(Engine& engine, std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    void Render(); // the frame's render step
    void RunPhase(FramePhase, const Clock&) override { Render(); }
    const RenderStats& Stats() const { return stats; } // of the latest frame built
    const RenderFrame& LastFrame() const { return frame; }
    RenderBackend& Backend() { return *backend; }
    // While paused (a minimised window) frames are neither built nor drawn.
    void SetPaused(bool value) { paused = value; }
    bool Paused() const { return paused; }

    // Draws the scene as it is now into an offscreen target of the screen's size and reads it back:
    // RGBA8 rows, bottom row first. False, with the reason, when the backend cannot.
    bool Capture(std::vector<uint8_t>& rgba, int& width, int& height, std::string* error = nullptr);
    // Capture() written as a PNG. A path that cannot be written is reported (and logged) and
    // nothing else changes.
    bool Screenshot(const std::string& path, std::string* error = nullptr);

    Font* GetFont(bool bold) const; // none when the font files could not be read (texts are then skipped)

private:
    RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend);
    void BuildFrame(int width, int height);
    void BuildCamera(const Camera& camera);
    void BuildLight(const Light& light);
    ScreenDrawSource* ScreenSource();
    void CountStats();

    Engine* engine;
    std::unique_ptr<RenderBackend> backend;
    std::unique_ptr<Font> regularFont, boldFont;
    TextFaces faces;
    std::shared_ptr<Material> defaultMaterial;
    RenderFrame frame;
    RenderStats stats;
    bool paused = false;
    uint32_t pausedFrames = 0;

    // The UI system the screen list comes from, looked up again only when the engine's changes.
    EngineSystem* screenSystem = nullptr;
    ScreenDrawSource* screenSource = nullptr;

    // Kept between frames so a steady frame allocates nothing.
    MeshBatcher meshes;
    ShadowBatcher shadows;
    WorldQuadBatcher worldQuads;
    ScreenDrawList screenList;
    ScreenBatcher screen;
    std::vector<uint8_t> captureScratch;
};

} // namespace platform
