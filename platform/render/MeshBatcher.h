#pragma once
// MeshBatcher: gathers the mesh renderers near the view from the renderer grid, culls them to the
// camera's frustum and batches the seen ones: opaque ones by queue, material and mesh (one instanced
// call per pair), blended ones far to near. Per-renderer colours and arcs ride in the instances, so
// they never split a batch. Grid cells outside the frustum and outside the shadow focus are skipped
// whole; what is gathered stays in creation order.
#include "platform/math/Bounds.h"
#include "platform/render/RenderFrame.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Material;
class Mesh;
class MeshRenderer;
class RendererGrid;

class MeshBatcher {
public:
    // A renderer drawn this frame if it is seen: active, enabled, with a mesh that has triangles.
    struct Item {
        const MeshRenderer* renderer = nullptr;
        const Material* material = nullptr; // the default material when the renderer has none
        const Mesh* mesh = nullptr;
        int queue = 0;
        bool visible = false;
        bool castsShadows = false;
        Bounds bounds;      // in the world
        float distance = 0; // squared, from the camera, when seen
        uint64_t creationIndex = 0;
    };

    // shadowFocus: the x/z box where shadows are drawn (its height is ignored); renderers in cells that
    // reach into it are gathered too, seen or not. Without a camera every renderer is gathered.
    void Build(RendererGrid& grid, const std::shared_ptr<Material>& defaultMaterial,
               const Bounds* shadowFocus, RenderFrame& frame);
    // The gathered renderers, seen or not, in creation order.
    const std::vector<Item>& Items() const { return items; }
    // Whether the grid's cell (by its index among the occupied ones) was gathered.
    bool Gathered(size_t cell) const { return cell < gatheredCells.size() && gatheredCells[cell]; }

    static bool Transparent(const Item& item) { return item.queue >= 2500; }
    // A renderer of the grid as an item, or false when it draws nothing.
    static bool MakeItem(const MeshRenderer& renderer, const Bounds& bounds, uint64_t creationIndex,
                         const Material& defaultMaterial, Item& item);

private:
    void Gather(RendererGrid& grid, const Material& defaultMaterial, const Bounds* shadowFocus,
                const RenderFrame& frame);
    bool InFrustum(const Bounds& b) const;

    std::vector<Item> items;
    std::vector<uint8_t> gatheredCells;
    std::vector<uint32_t> order;
    float frustum[6][4] = {}; // planes (a, b, c, d), normals pointing inwards
};

} // namespace platform
