/*
 * Fills the vertex and batch lists of a frame and empties them for the next one, merging
 * neighbouring pieces so that fewer draw calls result.
 */
#include "platform/render/RenderFrame.h"

#include "platform/geometry/Mesh.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace platform {

// Matrices, colours and fog settings keep last frame's values, so hasCamera, hasLight and shadows
// must be checked before reading them.
void RenderFrame::Clear() {
    hasCamera = hasLight = shadows = false;
    instances.clear();
    opaqueBatches.clear();
    transparentBatches.clear();
    shadowInstances.clear();
    shadowBatches.clear();
    worldVertices.clear();
    worldBatches.clear();
    uiVertices.clear();
    uiBatches.clear();
}

void AppendQuad(std::vector<QuadVertex>& out, Vector3 ll, Vector3 ul, Vector3 ur, Vector3 lr, Vector2 uvMin,
                Vector2 uvMax, Color color) {
    // With uvs 0,0 to 1,1, ul gets 0,1 and lr gets 1,0.
    const QuadVertex a{ll, uvMin, color}, b{ul, {uvMin.x, uvMax.y}, color}, c{ur, uvMax, color},
        d{lr, {uvMax.x, uvMin.y}, color};
    out.insert(out.end(), {a, b, c, a, c, d});
}

void AppendQuadBatch(std::vector<QuadBatch>& batches, QuadBatch::Source source,
                     const std::shared_ptr<Texture>& texture, Font* font, size_t first, size_t end) {
    if (end <= first) return;
    if (!batches.empty()) {
        QuadBatch& last = batches.back();
        // A batch of vertices 0 to 5 followed by [6, 12) grows to 12 vertices. A gap, or a last
        // batch without depth test, starts a new one.
        if (last.source == source && last.texture == texture && last.font == font && last.depthTest &&
            last.firstVertex + last.vertexCount == first) {
            last.vertexCount += static_cast<uint32_t>(end - first);
            return;
        }
    }
    QuadBatch batch;
    batch.source = source;
    batch.texture = texture;
    batch.font = font;
    batch.firstVertex = static_cast<uint32_t>(first);
    batch.vertexCount = static_cast<uint32_t>(end - first);
    batches.push_back(std::move(batch));
}

} // namespace platform
