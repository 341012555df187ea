#pragma once
// ShadowBatcher: the sun's shadow pass. Casters are opaque renderers that cast shadows, seen or not
// (something behind the camera can still throw a shadow into the view). The light's box covers where
// shadows can land near the view, fitted to what the mesh batcher gathered there; casters wholly
// outside it are left out, grid cells wholly outside it are never looked at, and the rest batch by
// mesh. Shadow instances carry only their placement.
#include "platform/render/MeshBatcher.h"
#include "platform/render/RenderFrame.h"

#include <cstdint>
#include <vector>

namespace platform {

class Light;
class Material;
class Mesh;
class RendererGrid;

class ShadowBatcher {
public:
    // The x/z box around where the camera looks that shadows are drawn in; false without a camera.
    static bool Focus(const RenderFrame& frame, const Light& light, Bounds& focus);

    // Turns frame.shadows off when nothing casts.
    void Build(const MeshBatcher& gathered, RendererGrid& grid, const Material& defaultMaterial,
               const Light& light, RenderFrame& frame);

private:
    using Item = MeshBatcher::Item;
    struct MeshGroup {
        const Mesh* mesh;
        uint32_t count, next;
    };
    void GroupByMesh(); // casters, by mesh then creation

    std::vector<const Item*> casters, grouped;
    std::vector<Item> outside; // casters from cells the mesh batcher did not gather
    std::vector<MeshGroup> meshes;
};

} // namespace platform
