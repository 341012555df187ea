#pragma once
// MeshRenderer: draws its object's mesh with a material. `sharedMaterial` may be shared by many
// renderers; GetMaterial() gives this renderer its own copy the first time it is asked. Renderers that
// share a mesh and a material draw together in one instanced call; the property block's "_Color",
// "_EmissionColor" and "_Arc1" vary per renderer without breaking that.
#include "platform/core/Behaviour.h"
#include "platform/math/Bounds.h"
#include "platform/render/Material.h"

#include <memory>

namespace platform {

class Mesh;

class MeshRenderer : public Behaviour {
public:
    std::shared_ptr<Mesh> mesh; // none draws nothing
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

private:
    MaterialPropertyBlock block;
    bool ownsMaterial = false;
};

} // namespace platform
