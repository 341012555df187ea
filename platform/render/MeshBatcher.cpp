/*
 * Turns the renderers of a grid into runs of instances for the frame. Build derives the frustum
 * planes first, since Gather tests cells and then single renderers against them; the visible items
 * are then sorted through a list of indices and appended to the frame as batches. The items stay
 * behind for later readers such as a shadow pass. They hold raw pointers, so they are usable only
 * while their renderers, meshes and materials live, and the next Build replaces them.
 */
#include "platform/render/MeshBatcher.h"

#include "platform/core/Transform.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RendererGrid.h"

#include <algorithm>
#include <functional>

namespace platform {
namespace {

// Starts from the material's values and lets the renderer's property block replace them one by
// one. An arc of 360 is the full disc, so a material without "_Arc1" shows it whole.
MeshInstance InstanceOf(const MeshRenderer& renderer, const Material& material) {
    MeshInstance instance;
    instance.model = renderer.GetTransform().LocalToWorldMatrix();
    instance.color = material.color;
    instance.emission =
        material.HasColor("_EmissionColor") ? material.GetColor("_EmissionColor") : Color::Black();
    instance.arcDegrees = material.GetFloat("_Arc1", 360);
    instance.receiveShadows = renderer.receiveShadows ? 1.0f : 0.0f;
    const MaterialPropertyBlock& block = renderer.PropertyBlock();
    if (block.IsEmpty()) return instance;
    // A block can hold both names; "_Color" then wins.
    if (block.HasColor("_Color"))
        instance.color = block.GetColor("_Color");
    else if (block.HasColor("_BaseColor"))
        instance.color = block.GetColor("_BaseColor");
    if (block.HasColor("_EmissionColor")) instance.emission = block.GetColor("_EmissionColor");
    if (block.HasFloat("_Arc1")) instance.arcDegrees = block.GetFloat("_Arc1");
    return instance;
}

} // namespace

bool MeshBatcher::InFrustum(const Bounds& b) const {
    for (const float* p : frustum) {
        // The reach of the box along the plane's normal. For the plane (1, 0, 0, 5) and extents of
        // 1, a centre at x = -5.5 gives -5.5 + 5 + 1 = 0.5 and stays, while -6.5 gives -0.5 and is
        // culled. The planes need no normalizing, as only the sign matters. A box near a frustum
        // corner may pass though it is outside, which costs a draw but loses nothing.
        float r =
            b.extents.x * Mathf::Abs(p[0]) + b.extents.y * Mathf::Abs(p[1]) + b.extents.z * Mathf::Abs(p[2]);
        if (p[0] * b.center.x + p[1] * b.center.y + p[2] * b.center.z + p[3] + r < 0) return false;
    }
    return true;
}

bool MeshBatcher::MakeItem(const MeshRenderer& renderer, const Bounds& bounds, uint64_t creationIndex,
                           const Material& defaultMaterial, Item& item) {
    const Mesh* mesh = renderer.GetMesh().get();
    if (!mesh || mesh->indices.empty()) return false;
    const Material* material = renderer.sharedMaterial ? renderer.sharedMaterial.get() : &defaultMaterial;
    // Resets visible and distance, which this method leaves for Gather to fill in.
    item = Item();
    item.renderer = &renderer;
    item.material = material;
    item.mesh = mesh;
    item.queue = material->RenderQueue();
    item.castsShadows = renderer.castShadows;
    item.bounds = bounds;
    item.creationIndex = creationIndex;
    return true;
}

void MeshBatcher::Gather(RendererGrid& grid, const Material& defaultMaterial, const Bounds* shadowFocus,
                         const RenderFrame& frame) {
    items.clear();
    grid.Refresh();
    gatheredCells.assign(grid.CellCount(), 0);
    bool sorted = true;
    for (size_t cell = 0; cell < grid.CellCount(); ++cell) {
        const Bounds& box = grid.CellBounds(cell);
        // Without a camera nothing in the world is seen, but the shadow pass still gets everything.
        const bool seen = frame.hasCamera && InFrustum(box);
        const bool nearShadows =
            !frame.hasCamera ||
            (shadowFocus && box.Min().x <= shadowFocus->Max().x && box.Max().x >= shadowFocus->Min().x &&
             box.Min().z <= shadowFocus->Max().z && box.Max().z >= shadowFocus->Min().z);
        if (!seen && !nearShadows) continue;
        gatheredCells[cell] = 1;
        for (Handle index : grid.CellEntries(cell)) {
            const RendererGrid::Entry& entry = grid.Look(index);
            Item item;
            if (!MakeItem(*entry.renderer, entry.bounds, entry.creationIndex, defaultMaterial, item))
                continue;
            // In a cell gathered only for shadows, `seen` is false and the renderer's own frustum
            // test is skipped.
            item.visible = seen && InFrustum(item.bounds);
            if (item.visible)
                item.distance =
                    (entry.renderer->GetTransform().LocalToWorldMatrix().GetPosition() - frame.cameraPosition)
                        .SqrMagnitude();
            // Comparing neighbours is enough to detect disorder: creation indices 3, 7, 5 clear
            // the flag at 5. Lists already in order skip the sort.
            if (!items.empty() && items.back().creationIndex > item.creationIndex) sorted = false;
            items.push_back(item);
        }
    }
    // The draw order ties on creation itself; only the shadow pass walks the items in creation order.
    if (!sorted && frame.hasLight && frame.shadows)
        std::sort(items.begin(), items.end(),
                  [](const Item& a, const Item& b) { return a.creationIndex < b.creationIndex; });
}

void MeshBatcher::Build(RendererGrid& grid, const std::shared_ptr<Material>& defaultMaterial,
                        const Bounds* shadowFocus, RenderFrame& frame) {
    if (frame.hasCamera) {
        Matrix4x4 vp = frame.projection * frame.view;
        for (int i = 0; i < 3; ++i)
            for (int sign = 0; sign < 2; ++sign) {
                // A point is inside when -w <= x <= w in clip space, and likewise for y and z, so
                // each plane is the w row plus or minus one axis row. Axis 0 with sign 0 gives w +
                // x >= 0 in slot 0; axis 2 with sign 1 gives w - z >= 0 in slot 5.
                float* plane = frustum[i * 2 + sign];
                float s = sign == 0 ? 1.0f : -1.0f;
                for (int c = 0; c < 4; ++c)
                    plane[c] = vp(3, c) + s * vp(i, c);
            }
    }
    Gather(grid, *defaultMaterial, shadowFocus, frame);

    order.clear();
    for (uint32_t i = 0; i < items.size(); ++i)
        if (items[i].visible) order.push_back(i);
    // Opaque items with the same queue, material and mesh end up side by side, which lets the loop
    // below merge them. Creation order settles what is still tied.
    auto opaqueFirst = [this](uint32_t a, uint32_t b) {
        const Item &x = items[a], &y = items[b];
        bool tx = Transparent(x), ty = Transparent(y);
        if (tx != ty) return !tx;
        if (x.queue != y.queue) return x.queue < y.queue;
        if (tx) { // transparent: far to near so blending comes out right
            if (x.distance != y.distance) return x.distance > y.distance;
        }
        // std::less gives a total order even for pointers to unrelated objects, which a plain <
        // does not promise.
        if (x.material != y.material) return std::less<const Material*>()(x.material, y.material);
        if (x.mesh != y.mesh) return std::less<const Mesh*>()(x.mesh, y.mesh);
        return x.creationIndex < y.creationIndex;
    };
    std::sort(order.begin(), order.end(), opaqueFirst);

    for (uint32_t index : order) {
        const Item& item = items[index];
        std::vector<MeshBatch>& batches = Transparent(item) ? frame.transparentBatches : frame.opaqueBatches;
        auto instanceIndex = static_cast<uint32_t>(frame.instances.size());
        frame.instances.push_back(InstanceOf(*item.renderer, *item.material));
        if (!batches.empty()) {
            MeshBatch& last = batches.back();
            // Only a direct neighbour is merged, so the blending order survives: blended pairs P,
            // P, Q, P become three batches with 2, 1 and 1 instances. The index check keeps a
            // batch to one unbroken range of frame.instances.
            if (last.material.get() == item.material && last.mesh.get() == item.mesh &&
                last.firstInstance + last.instanceCount == instanceIndex) {
                ++last.instanceCount;
                continue;
            }
        }
        MeshBatch batch;
        batch.mesh = item.renderer->GetMesh();
        // The same fallback as in MakeItem, so the pointer comparison above also matches for
        // renderers on the default material.
        batch.material = item.renderer->sharedMaterial ? item.renderer->sharedMaterial : defaultMaterial;
        batch.firstInstance = instanceIndex;
        batch.instanceCount = 1;
        batches.push_back(std::move(batch));
    }
}

} // namespace platform
