#pragma once
// MeshRenderer: draws its object's mesh with a material. `sharedMaterial` may be shared by many
// renderers; GetMaterial() gives this renderer its own copy the first time it is asked. Renderers that
// share a mesh and a material draw together in one instanced call; the property block's "_Color",
// "_EmissionColor" and "_Arc1" vary per renderer without breaking that. The mesh is set through
// SetMesh() so the renderer grid hears of it; a mesh edited in place calls Mesh::MarkModified().
#include "platform/core/Behaviour.h"
#include "platform/math/Bounds.h"
#include "platform/render/Material.h"

#include <cstdint>
#include <memory>

namespace platform {

class Mesh;

class MeshRenderer : public Behaviour {
public:
    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other);

    const std::shared_ptr<Mesh>& GetMesh() const { return mesh; }
    void SetMesh(std::shared_ptr<Mesh> value); // none draws nothing

    std::shared_ptr<Material> sharedMaterial;
    bool castShadows = true;
    bool receiveShadows = true;

    Bounds WorldBounds() const; // the mesh's bounds moved into the world; empty at the origin without one

    std::shared_ptr<Material> GetMaterial(); // this renderer's own instance
    void SetMaterial(std::shared_ptr<Material> material) {
        sharedMaterial = std::move(material);
        ownsMaterial = false;
    }
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block; }
    void SetPropertyBlock(const MaterialPropertyBlock& value) { block = value; }
    const MaterialPropertyBlock& PropertyBlock() const { return block; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class RendererGrid;
    std::shared_ptr<Mesh> mesh;
    Handle gridSlot; // this renderer's entry in the grid while enabled
    MaterialPropertyBlock block;
    bool ownsMaterial = false;
};

} // namespace platform
