/*
 * Keeps a renderer registered with the current RendererGrid while it is enabled, and hands out its
 * material and world-space box. Enabling adds it, disabling or destroying removes it, and a mesh
 * change is reported only while gridSlot is set. Without a current grid these calls are skipped.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/core/Transform.h"
#include "platform/geometry/Mesh.h"
#include "platform/render/RendererGrid.h"

namespace platform {

// A copy is a renderer of its own: it joins the grid when it is enabled.
MeshRenderer::MeshRenderer(const MeshRenderer& other)
    : Behaviour(other), sharedMaterial(other.sharedMaterial), castShadows(other.castShadows),
      receiveShadows(other.receiveShadows), mesh(other.mesh), block(other.block),
      ownsMaterial(other.ownsMaterial) {}

void MeshRenderer::SetMesh(std::shared_ptr<Mesh> value) {
    if (value == mesh) return;
    mesh = std::move(value);
    if (gridSlot)
        if (RendererGrid* grid = RendererGrid::Current()) grid->MeshChanged(*this);
}

void MeshRenderer::OnEnable() {
    if (RendererGrid* grid = RendererGrid::Current()) grid->Add(*this);
}

void MeshRenderer::OnDisable() {
    if (!gridSlot) return;
    if (RendererGrid* grid = RendererGrid::Current()) grid->Remove(*this);
}

void MeshRenderer::OnDestroy() {
    OnDisable();
}

std::shared_ptr<Material> MeshRenderer::GetMaterial() {
    if (!sharedMaterial) sharedMaterial = std::make_shared<Material>("Default");
    // The copy is made once: later calls return the same instance until SetMaterial clears
    // ownsMaterial.
    if (!ownsMaterial) {
        auto copy = sharedMaterial->Copy();
        copy->name = sharedMaterial->name + " (Instance)";
        sharedMaterial = std::move(copy);
        ownsMaterial = true;
    }
    return sharedMaterial;
}

Bounds MeshRenderer::WorldBounds() const {
    const Transform& t = GetTransform();
    if (!mesh) return Bounds(t.Position(), Vector3::Zero());
    const Matrix4x4& m = t.LocalToWorldMatrix();
    const Bounds& local = mesh->GetBounds();
    // The box of the eight moved corners, taken axis by axis.
    Vector3 center = m.MultiplyPoint3x4(local.center);
    Vector3 e = local.extents, extents;
    // Absolute values keep rotation from cancelling extents: a quarter turn about z takes (2, 1,
    // 0) to (1, 2, 0). Bounds takes the full size, hence the doubling below.
    for (int row = 0; row < 3; ++row)
        extents[row] =
            Mathf::Abs(m(row, 0)) * e.x + Mathf::Abs(m(row, 1)) * e.y + Mathf::Abs(m(row, 2)) * e.z;
    return Bounds(center, extents * 2.0f);
}

} // namespace platform
