/*
 * Picks the shadow casters for one light and writes their instances, their batches and the light's
 * projection into the frame. Build first takes opaque items the mesh batcher has gathered, fits a
 * box in light space around the region their shadows can land in, then searches the grid cells
 * that batcher skipped for more casters reaching into that box. GroupByMesh then orders the
 * casters so that equal meshes sit side by side, which the closing loop needs to merge them into
 * batches. The member vectors are scratch space reused between builds, and casters points into
 * both the gathered items and outside, so neither may change while it is in use.
 */
#include "platform/render/ShadowBatcher.h"

#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RendererGrid.h"

#include <algorithm>
#include <functional>

namespace platform {

void ShadowBatcher::GroupByMesh() {
    // A counting sort: casters are few meshes many times over, and already in creation order, which each
    // mesh's group keeps. Groups go by mesh address, as the opaque batches do.
    meshes.clear();
    // Index of the group matched last; a run of casters with the same mesh skips the search below.
    size_t last = 0;
    for (const Item* caster : casters) {
        const Mesh* mesh = caster->mesh;
        if (last < meshes.size() && meshes[last].mesh == mesh) {
            ++meshes[last].count;
            continue;
        }
        last = 0;
        while (last < meshes.size() && meshes[last].mesh != mesh)
            ++last;
        if (last == meshes.size()) meshes.push_back({mesh, 0, 0});
        ++meshes[last].count;
    }
    // std::less gives a total order even for pointers into unrelated objects, which a bare < does
    // not promise.
    std::sort(meshes.begin(), meshes.end(), [](const MeshGroup& a, const MeshGroup& b) {
        return std::less<const Mesh*>()(a.mesh, b.mesh);
    });
    // Turns counts into start offsets: counts 2, 1, 1 give starts 0, 2, 3. Each next then serves
    // as the write position of its group, so casters A B A C come out as A A B C.
    uint32_t next = 0;
    for (MeshGroup& group : meshes) {
        group.next = next;
        next += group.count;
    }
    grouped.resize(casters.size());
    for (const Item* caster : casters) {
        const Mesh* mesh = caster->mesh;
        auto group =
            std::lower_bound(meshes.begin(), meshes.end(), mesh, [](const MeshGroup& g, const Mesh* m) {
                return std::less<const Mesh*>()(g.mesh, m);
            });
        grouped[group->next++] = caster;
    }
    // Swapping keeps both buffers' storage for the next build.
    casters.swap(grouped);
}

bool ShadowBatcher::Focus(const RenderFrame& frame, const Light& light, Bounds& focus) {
    if (!frame.hasCamera) return false;
    // The reach is at least 1, so a zero or negative shadowDistance still gives a usable box. A
    // distance of 50 puts the centre 20 units in front of the camera.
    const float reach = std::max(light.shadowDistance, 1.0f);
    const Vector3 centre = frame.view.Inverse().MultiplyPoint3x4({0, 0, reach * 0.4f});
    focus = Bounds(centre, Vector3::One() * reach);
    return true;
}

namespace {

// Whether a world box reaches into the light's box (light space, min and max).
bool Overlaps(const Matrix4x4& lightView, const Bounds& b, const Vector3& boxMin, const Vector3& boxMax) {
    Vector3 centre = lightView.MultiplyPoint3x4(b.center), reachOut;
    // Half the size of the axis-aligned box that encloses b once rotated: extents of 1 and 1
    // turned by 45 degrees reach 0.71 + 0.71 = 1.41. The enclosing box can be larger than the real
    // one, so the test may keep a box that just misses, and boxes that only touch count as
    // overlapping.
    for (int row = 0; row < 3; ++row)
        reachOut[row] = Mathf::Abs(lightView(row, 0)) * b.extents.x +
                        Mathf::Abs(lightView(row, 1)) * b.extents.y +
                        Mathf::Abs(lightView(row, 2)) * b.extents.z;
    for (int axis = 0; axis < 3; ++axis)
        if (centre[axis] + reachOut[axis] < boxMin[axis] || centre[axis] - reachOut[axis] > boxMax[axis])
            return false;
    return true;
}

} // namespace

void ShadowBatcher::Build(const MeshBatcher& gathered, RendererGrid& grid, const Material& defaultMaterial,
                          const Light& light, RenderFrame& frame) {
    const std::vector<Item>& items = gathered.Items();
    casters.clear();
    outside.clear();
    bool anyCaster = false, anyOpaque = false;
    Bounds casterBounds, opaque;
    for (const Item& item : items) {
        if (MeshBatcher::Transparent(item)) continue;
        const Bounds& b = item.bounds;
        // The first item sets the box outright; encapsulating into a default box would mix that
        // box's own position into the result.
        if (!anyOpaque)
            opaque = b;
        else
            opaque.Encapsulate(b);
        anyOpaque = true;
        if (!item.castsShadows) continue;
        if (!anyCaster)
            casterBounds = b;
        else
            casterBounds.Encapsulate(b);
        anyCaster = true;
        casters.push_back(&item);
    }
    if (!anyCaster) {
        frame.shadows = false;
        return;
    }
    // The map covers where shadows can land (casters and receivers), but no more than shadowDistance
    // around where the camera looks, so its texels stay small.
    Bounds region = opaque, focus;
    // With no camera, or when the focus misses the opaque box in x or z, the region stays the
    // whole opaque box.
    if (Focus(frame, light, focus)) {
        Vector3 lo = Vector3::Max(opaque.Min(), focus.Min());
        Vector3 hi = Vector3::Min(opaque.Max(), focus.Max());
        // Heights are kept whole, or tall shadows would be clipped.
        lo.y = opaque.Min().y;
        hi.y = opaque.Max().y;
        if (lo.x <= hi.x && lo.z <= hi.z) region = Bounds::FromMinMax(lo, hi);
    }
    // LookRotation needs an up vector that is not parallel to the direction, so a nearly vertical
    // light uses forward instead.
    Quaternion rotation = Quaternion::LookRotation(
        frame.lightDirection,
        Mathf::Abs(frame.lightDirection.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    // Only a rotation, so light space shares the world's origin and z grows along the light's
    // direction.
    Matrix4x4 lightView = Matrix4x4::Rotate(rotation).Inverse();
    Vector3 lo{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}, hi = lo * -1.0f;
    // The three bits of corner choose min or max for x, y and z: 5 is binary 101, giving max x,
    // min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 p{corner & 1 ? region.Max().x : region.Min().x, corner & 2 ? region.Max().y : region.Min().y,
                  corner & 4 ? region.Max().z : region.Min().z};
        Vector3 q = lightView.MultiplyPoint3x4(p);
        lo = Vector3::Min(lo, q);
        hi = Vector3::Max(hi, q);
    }
    // Casters outside the region towards the light still shade it: pull the near plane back.
    float towardsLight = (casterBounds.Size().Magnitude() + 1);
    // The half-unit margin keeps the box from collapsing to zero width when the region is flat
    // along a light axis.
    Vector3 boxMin{lo.x - 0.5f, lo.y - 0.5f, lo.z - towardsLight},
        boxMax{hi.x + 0.5f, hi.y + 0.5f, hi.z + 0.5f};

    // Cells the mesh batcher passed over still matter where they reach into the light's box.
    for (size_t cell = 0; cell < grid.CellCount(); ++cell) {
        // Casters of gathered cells are in the list already, so taking them again would draw them
        // twice.
        if (gathered.Gathered(cell) || !Overlaps(lightView, grid.CellBounds(cell), boxMin, boxMax)) continue;
        for (Handle index : grid.CellEntries(cell)) {
            const RendererGrid::Entry& entry = grid.Look(index);
            Item item;
            // MakeItem has to come first, since the tests after it read the item it fills in.
            if (!MeshBatcher::MakeItem(*entry.renderer, entry.bounds, entry.creationIndex, defaultMaterial,
                                       item) ||
                MeshBatcher::Transparent(item) || !item.castsShadows ||
                !Overlaps(lightView, item.bounds, boxMin, boxMax))
                continue;
            outside.push_back(item);
        }
    }
    if (!outside.empty()) {
        // Pointers are taken only now that outside has stopped growing, because a push_back could
        // move its items.
        for (const Item& item : outside) {
            casterBounds.Encapsulate(item.bounds);
            casters.push_back(&item);
        }
        // The added casters may have enlarged casterBounds, so the near plane is pulled back again
        // to hold them.
        boxMin.z = std::min(boxMin.z, lo.z - (casterBounds.Size().Magnitude() + 1));
        // GroupByMesh keeps the order it is given within a mesh, so creation order has to be
        // restored after the append.
        std::sort(casters.begin(), casters.end(),
                  [](const Item* a, const Item* b) { return a->creationIndex < b->creationIndex; });
    }
    frame.lightViewProjection =
        Matrix4x4::Ortho(boxMin.x, boxMax.x, boxMin.y, boxMax.y, boxMin.z, boxMax.z) * lightView;

    // A caster whose box lies wholly outside the light's box would be clipped away anyway.
    std::erase_if(casters,
                  [&](const Item* caster) { return !Overlaps(lightView, caster->bounds, boxMin, boxMax); });

    GroupByMesh();
    for (const Item* caster : casters) {
        auto instanceIndex = static_cast<uint32_t>(frame.shadowInstances.size());
        MeshInstance& instance = frame.shadowInstances.emplace_back();
        instance.model = caster->renderer->GetTransform().LocalToWorldMatrix();
        // Casters with equal meshes are adjacent, so comparing with the last batch is enough: A A
        // B gives a batch of 2 from instance 0 and a batch of 1 from instance 2, when the frame
        // starts empty.
        if (!frame.shadowBatches.empty() && frame.shadowBatches.back().mesh.get() == caster->mesh) {
            ++frame.shadowBatches.back().instanceCount;
            continue;
        }
        MeshBatch batch;
        batch.mesh = caster->renderer->GetMesh();
        batch.firstInstance = instanceIndex;
        batch.instanceCount = 1;
        frame.shadowBatches.push_back(std::move(batch));
    }
}

} // namespace platform
