/*
 * Describes a shared mesh to the physics world, with a stamp that shows when its triangles must be
 * read again.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/geometry/Mesh.h"

#include <utility>

namespace platform {

void MeshCollider::SetMesh(std::shared_ptr<Mesh> value) {
    mesh = std::move(value);
    ++meshSets;
    ShapeChanged();
}

Collider::WorldShape MeshCollider::ComputeWorldShape(const Vector3& lossyScale) const {
    WorldShape shape;
    shape.kind = WorldShape::Kind::Mesh;
    shape.halfExtents = lossyScale; // the scale, baked into the triangles
    shape.mesh = mesh.get();
    // The set count sits above bit 31, so setting the same mesh again changes the stamp: version 5
    // on the second set gives 0x200000005.
    shape.meshStamp = mesh ? (meshSets << 32) ^ mesh->Version() : 0;
    return shape;
}

} // namespace platform
