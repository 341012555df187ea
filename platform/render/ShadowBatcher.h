#pragma once
// ShadowBatcher: the sun's shadow pass. Casters are opaque renderers that cast shadows, seen or not
// (something behind the camera can still throw a shadow into the view). The light's box covers where
// shadows can land near the view; casters wholly outside it are left out, and the rest batch by mesh.
// Shadow instances carry only their placement.
#include "platform/render/MeshBatcher.h"
#include "platform/render/RenderFrame.h"

#include <cstdint>
#include <vector>

namespace platform {

class Light;
class Mesh;

class ShadowBatcher {
public:
    // Turns frame.shadows off when nothing casts.
    void Build(const std::vector<MeshBatcher::Item>& items, const Light& light, RenderFrame& frame);

private:
    struct MeshGroup {
        const Mesh* mesh;
        uint32_t count, next;
    };
    void GroupByMesh(const std::vector<MeshBatcher::Item>& items); // casters, by mesh then creation

    std::vector<uint32_t> casters, grouped;
    std::vector<MeshGroup> meshes;
};

} // namespace platform
