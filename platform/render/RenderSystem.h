#pragma once
// RenderSystem: the engine's render step. Each frame it gathers what the main camera sees (mesh
// renderers, sprites, world texts, particles, trails) and the UI canvases, batches them into a
// RenderFrame and hands that to its backend: GLBackend draws, HeadlessBackend only counts.
// Install() attaches it to an engine; the returned owner detaches it when destroyed.
#include "platform/core/Engine.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderFrame.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Camera;
class Component;
class Font;
class Graphic;
class MeshRenderer;
class SceneObject;
class Texture;
class Transform;

class RenderSystem final : public EngineSystem {
public:
    // Attaches a render system with this backend (a headless one when null) to the engine.
    static std::unique_ptr<RenderSystem> Install(Engine& engine, std::unique_ptr<RenderBackend> backend);
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    void Render();                                     // the frame's render step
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
    struct MeshItem;
    struct WorldItem;
    struct LayoutChar;
    struct LayoutLine;

    RenderSystem(Engine& engine, std::unique_ptr<RenderBackend> backend);
    void BuildFrame(int width, int height);
    void Collect(SceneObject& object);
    void CollectCanvasTree(SceneObject& object, float scale);
    void BuildCamera(const Camera& camera);
    void BuildLight();
    void BuildMeshBatches();
    void BuildShadowBatches();
    void BuildWorldQuads(const Camera& camera);
    void BuildUI();
    void AddImage(const Graphic& image, float scale);
    void AddText(const Graphic& text, float scale);
    void AddSprite(const Component& sprite, const Camera& camera);
    void AddTextMesh(const Component& textMesh, const Camera& camera);
    void AddParticles(const Component& particles, const Camera& camera);
    void AddTrail(const Component& trail, const Camera& camera);
    // Lays out chars_ (wrapping at maxWidth when it is positive) in a box; y grows upwards.
    void LayoutText(float maxWidth, float lineHeight, int horizontal, int vertical, float boxX, float boxY,
                    float boxWidth, float boxHeight);
    void EmitLaidOutText(std::vector<QuadVertex>& vertices, std::vector<QuadBatch>& batches,
                         const Matrix4x4* toWorld);
    void CountStats();

    Engine* engine;
    std::unique_ptr<RenderBackend> backend;
    std::unique_ptr<Font> regularFont, boldFont;
    std::shared_ptr<Material> defaultMaterial;
    std::shared_ptr<Texture> particleTexture;
    RenderFrame frame;
    RenderStats stats;
    bool paused = false;

    // Scratch kept between frames so a steady frame allocates nothing.
    std::vector<MeshItem> meshItems;
    std::vector<uint32_t> order;
    std::vector<WorldItem> worldItems;
    std::vector<std::pair<int, const Component*>> canvases;
    std::vector<LayoutChar> chars;
    std::vector<LayoutLine> lines;
    std::vector<uint8_t> captureScratch;
    float frustum[6][4] = {};
};

} // namespace platform
