#include "platform/render/RenderFrame.h"

#include "platform/geometry/Mesh.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace platform {

void RenderFrame::Clear() {
    hasCamera = hasLight = shadows = false;
    instances.clear();
    opaqueBatches.clear();
    transparentBatches.clear();
    shadowInstances.clear();
    shadowBatches.clear();
    worldVertices.clear();
    worldBatches.clear();
    uiVertices.clear();
    uiBatches.clear();
}

} // namespace platform
