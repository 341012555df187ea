#pragma once
// PartMesh: one low-poly mesh assembled from coloured primitives, so a limb or a gun with several
// colours draws as one mesh under one white material (the colours ride on the vertices).
#include "platform/math/Color.h"
#include "platform/math/Quaternion.h"
#include "platform/math/Vector3.h"

#include <memory>

namespace platform {
class Mesh;
}

namespace content {

class PartMesh {
public:
    PartMesh();

    // The shape turned by `rotation`, then moved by `offset`, painted `color`.
    PartMesh& Add(const platform::Mesh& shape, platform::Color color, platform::Vector3 offset = {},
                  platform::Quaternion rotation = platform::Quaternion::Identity());
    std::shared_ptr<platform::Mesh> Build() const;

private:
    std::shared_ptr<platform::Mesh> mesh;
};

} // namespace content
