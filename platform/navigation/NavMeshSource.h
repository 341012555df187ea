#pragma once
// NavMeshSource: marks a mesh as geometry a NavSurface above it builds from. The renderer sits above
// navigation, so a surface cannot read MeshRenderers; content hands the same shared mesh to both.
// The mesh is taken in world space (the object's position, rotation and scale) when the surface builds;
// moving it later changes nothing until the next Build(). A walkable source offers the faces that are
// flat enough to stand on; one that is not walkable only blocks (its tops are never stood on).
#include "platform/core/Component.h"

#include <memory>

namespace platform {

class Mesh;

class NavMeshSource : public Component {
public:
    std::shared_ptr<Mesh> mesh; // none adds nothing
    bool walkable = true;
};

} // namespace platform
