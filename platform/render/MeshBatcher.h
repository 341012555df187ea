#pragma once
// MeshBatcher: gathers the mesh renderers of the scene, culls them to the camera's frustum and batches
// the seen ones: opaque ones by queue, material and mesh (one instanced call per pair), blended ones
// far to near. Per-renderer colours and arcs ride in the instances, so they never split a batch.
#include "platform/math/Bounds.h"
#include "platform/render/RenderFrame.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Material;
class Mesh;
class MeshRenderer;
class Scene;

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
    };

    void Build(Scene& scene, const std::shared_ptr<Material>& defaultMaterial, RenderFrame& frame);
    const std::vector<Item>& Items() const { return items; } // every gathered renderer, seen or not

    static bool Transparent(const Item& item) { return item.queue >= 2500; }

private:
    void Gather(Scene& scene, const Material& defaultMaterial, const RenderFrame& frame);

    std::vector<Item> items;
    std::vector<uint32_t> order;
    float frustum[6][4] = {}; // planes (a, b, c, d), normals pointing inwards
};

} // namespace platform
