#pragma once
// RenderFrame: everything one frame draws, as RenderSystem batches it for a backend. Meshes that share
// a mesh and a material form one instanced batch; sprites, texts, particles, trails and the UI are
// quads in shared vertex arrays, cut into batches where the texture changes. Nothing here owns
// scene objects; the shared_ptrs keep assets alive until the backend has drawn them.
#include "platform/math/Color.h"
#include "platform/math/Matrix4x4.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Font;
class Material;
class Mesh;
class Texture;

// What a frame costs. drawCalls counts the calls that draw scene content and UI; the background and
// the shadow pass are counted apart so the figures grow with materials, not with the sky.
struct RenderStats {
    int drawCalls = 0;
    int instances = 0; // mesh instances drawn
    int triangles = 0; // everything drawn, shadow pass excluded
    int shadowDrawCalls = 0;
};

struct MeshInstance {
    Matrix4x4 model;
    Color color;            // the material colour, or the property block's "_Color"
    Color emission;         // "_EmissionColor", black when none
    float arcDegrees = 360; // "_Arc1", for the clock shader
    float receiveShadows = 1;
    float padding[2] = {};
};

struct MeshBatch {
    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    uint32_t firstInstance = 0;
    uint32_t instanceCount = 0;
};

struct QuadVertex {
    Vector3 position; // world units, or screen pixels for the UI
    Vector2 uv;
    Color color;
};

struct QuadBatch {
    enum class Source { None, Texture, Font };
    Source source = Source::None;
    std::shared_ptr<Texture> texture; // Source::Texture
    Font* font = nullptr;             // Source::Font
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0; // triangles, three vertices each
    bool depthTest = true;    // world quads: false draws them over everything (an overlay label)
};

struct RenderFrame {
    int width = 0, height = 0; // pixels

    bool hasCamera = false;
    Matrix4x4 view, projection;
    Vector3 cameraPosition;
    bool gradientBackground = false;
    Color backgroundColor = Color::Black(), horizonColor = Color::Black();
    bool fog = false;
    Color fogColor;
    float fogStart = 0, fogEnd = 1;

    bool hasLight = false;
    Vector3 lightDirection{0, -1, 0}; // the way the light travels
    Color lightColor = Color::White();
    Color ambientColor{0.4f, 0.4f, 0.4f, 1};
    bool shadows = false;
    float shadowStrength = 0;
    Matrix4x4 lightViewProjection;

    std::vector<MeshInstance> instances;
    std::vector<MeshBatch> opaqueBatches;      // by queue, then material and mesh
    std::vector<MeshBatch> transparentBatches; // far to near
    std::vector<MeshInstance> shadowInstances; // placements only
    std::vector<MeshBatch> shadowBatches;

    std::vector<QuadVertex> worldVertices;
    std::vector<QuadBatch> worldBatches; // blended, depth-tested, after the meshes
    std::vector<QuadVertex> uiVertices;
    std::vector<QuadBatch> uiBatches; // screen pixels, on top of everything

    void Clear(); // keeps the capacity, so a steady frame allocates nothing
};

// Two triangles (ll, ul, ur) and (ll, ur, lr) with uvs spanning uvMin..uvMax.
void AppendQuad(std::vector<QuadVertex>& out, Vector3 ll, Vector3 ul, Vector3 ur, Vector3 lr, Vector2 uvMin,
                Vector2 uvMax, Color color);
// Vertices [first, end) drawn from one source; consecutive pieces of the same source share one draw call.
void AppendQuadBatch(std::vector<QuadBatch>& batches, QuadBatch::Source source,
                     const std::shared_ptr<Texture>& texture, Font* font, size_t first, size_t end);

} // namespace platform
