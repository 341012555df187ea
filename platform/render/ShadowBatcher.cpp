#include "platform/render/ShadowBatcher.h"

#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <functional>

namespace platform {

void ShadowBatcher::GroupByMesh(const std::vector<MeshBatcher::Item>& items) {
    // A counting sort: casters are few meshes many times over, and already in creation order, which each
    // mesh's group keeps. Groups go by mesh address, as the opaque batches do.
    meshes.clear();
    size_t last = 0;
    for (uint32_t index : casters) {
        const Mesh* mesh = items[index].mesh;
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
    std::sort(meshes.begin(), meshes.end(), [](const MeshGroup& a, const MeshGroup& b) {
        return std::less<const Mesh*>()(a.mesh, b.mesh);
    });
    uint32_t next = 0;
    for (MeshGroup& group : meshes) {
        group.next = next;
        next += group.count;
    }
    grouped.resize(casters.size());
    for (uint32_t index : casters) {
        const Mesh* mesh = items[index].mesh;
        auto group =
            std::lower_bound(meshes.begin(), meshes.end(), mesh, [](const MeshGroup& g, const Mesh* m) {
                return std::less<const Mesh*>()(g.mesh, m);
            });
        grouped[group->next++] = index;
    }
    casters.swap(grouped);
}

void ShadowBatcher::Build(const std::vector<MeshBatcher::Item>& items, const Light& light,
                          RenderFrame& frame) {
    casters.clear();
    bool anyCaster = false, anyOpaque = false;
    Bounds casterBounds, opaque;
    for (uint32_t i = 0; i < items.size(); ++i) {
        const MeshBatcher::Item& item = items[i];
        if (MeshBatcher::Transparent(item)) continue;
        const Bounds& b = item.bounds;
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
        casters.push_back(i);
    }
    if (!anyCaster) {
        frame.shadows = false;
        return;
    }
    // The map covers where shadows can land (casters and receivers), but no more than shadowDistance
    // around where the camera looks, so its texels stay small.
    float reach = std::max(light.shadowDistance, 1.0f);
    Bounds region = opaque;
    if (frame.hasCamera) {
        Matrix4x4 cameraToWorld = frame.view.Inverse();
        Vector3 focus = cameraToWorld.MultiplyPoint3x4({0, 0, reach * 0.4f});
        Vector3 lo = Vector3::Max(opaque.Min(), focus - Vector3::One() * reach * 0.5f);
        Vector3 hi = Vector3::Min(opaque.Max(), focus + Vector3::One() * reach * 0.5f);
        // Heights are kept whole, or tall shadows would be clipped.
        lo.y = opaque.Min().y;
        hi.y = opaque.Max().y;
        if (lo.x <= hi.x && lo.z <= hi.z) region = Bounds::FromMinMax(lo, hi);
    }
    Quaternion rotation = Quaternion::LookRotation(
        frame.lightDirection,
        Mathf::Abs(frame.lightDirection.y) > 0.99f ? Vector3::Forward() : Vector3::Up());
    Matrix4x4 lightView = Matrix4x4::Rotate(rotation).Inverse();
    Vector3 lo{Mathf::Infinity, Mathf::Infinity, Mathf::Infinity}, hi = lo * -1.0f;
    for (int corner = 0; corner < 8; ++corner) {
        Vector3 p{corner & 1 ? region.Max().x : region.Min().x, corner & 2 ? region.Max().y : region.Min().y,
                  corner & 4 ? region.Max().z : region.Min().z};
        Vector3 q = lightView.MultiplyPoint3x4(p);
        lo = Vector3::Min(lo, q);
        hi = Vector3::Max(hi, q);
    }
    // Casters outside the region towards the light still shade it: pull the near plane back.
    float towardsLight = (casterBounds.Size().Magnitude() + 1);
    const Vector3 boxMin{lo.x - 0.5f, lo.y - 0.5f, lo.z - towardsLight},
        boxMax{hi.x + 0.5f, hi.y + 0.5f, hi.z + 0.5f};
    frame.lightViewProjection =
        Matrix4x4::Ortho(boxMin.x, boxMax.x, boxMin.y, boxMax.y, boxMin.z, boxMax.z) * lightView;

    // A caster whose box lies wholly outside the light's box would be clipped away anyway.
    std::erase_if(casters, [&](uint32_t index) {
        const Bounds& b = items[index].bounds;
        Vector3 centre = lightView.MultiplyPoint3x4(b.center), reachOut;
        for (int row = 0; row < 3; ++row)
            reachOut[row] = Mathf::Abs(lightView(row, 0)) * b.extents.x +
                            Mathf::Abs(lightView(row, 1)) * b.extents.y +
                            Mathf::Abs(lightView(row, 2)) * b.extents.z;
        for (int axis = 0; axis < 3; ++axis)
            if (centre[axis] + reachOut[axis] < boxMin[axis] || centre[axis] - reachOut[axis] > boxMax[axis])
                return true;
        return false;
    });

    GroupByMesh(items);
    for (uint32_t index : casters) {
        const MeshBatcher::Item& item = items[index];
        auto instanceIndex = static_cast<uint32_t>(frame.shadowInstances.size());
        MeshInstance& instance = frame.shadowInstances.emplace_back();
        instance.model = item.renderer->GetTransform().LocalToWorldMatrix();
        if (!frame.shadowBatches.empty() && frame.shadowBatches.back().mesh.get() == item.mesh) {
            ++frame.shadowBatches.back().instanceCount;
            continue;
        }
        MeshBatch batch;
        batch.mesh = item.renderer->mesh;
        batch.firstInstance = instanceIndex;
        batch.instanceCount = 1;
        frame.shadowBatches.push_back(std::move(batch));
    }
}

} // namespace platform
