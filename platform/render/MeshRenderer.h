#pragma once
// MeshRenderer: draws its object's mesh with a material. `sharedMaterial` may be shared by many
// renderers; GetMaterial() gives this renderer its own copy the first time it is asked.
#include "platform/core/Behaviour.h"
#include "platform/render/Material.h"

#include <memory>

namespace platform {

class MeshRenderer : public Behaviour {
public:
    std::shared_ptr<Material> sharedMaterial;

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
