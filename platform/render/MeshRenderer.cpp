#include "platform/render/MeshRenderer.h"

namespace platform {

std::shared_ptr<Material> MeshRenderer::GetMaterial() {
    if (!sharedMaterial) sharedMaterial = std::make_shared<Material>("Default");
    if (!ownsMaterial) {
        auto copy = sharedMaterial->Copy();
        copy->name = sharedMaterial->name + " (Instance)";
        sharedMaterial = std::move(copy);
        ownsMaterial = true;
    }
    return sharedMaterial;
}

} // namespace platform
