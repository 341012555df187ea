#pragma once
// MeshCollider: a static surface made of a Mesh's triangles (the ground, a rock, a building's walls),
// placed, rotated and scaled with its object. Both faces of each triangle collide. It is static only:
// on or under a Rigidbody it is reported once and stays out of the world, and rejoins when the body is
// gone. A mesh edited in place (Mesh::MarkModified) is read again when it is set again or the object
// moves; a mesh with no triangles, or one that fails Mesh::Validate, keeps the collider out of the world.
#include "platform/physics/Collider.h"

#include <cstdint>
#include <memory>

namespace platform {

class Mesh;

class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    MeshCollider(const MeshCollider& other) = default; // shares the mesh

    const std::shared_ptr<Mesh>& GetMesh() const { return mesh; }
    void SetMesh(std::shared_ptr<Mesh> value); // none leaves the world; the same mesh again re-reads it

    WorldShape ComputeWorldShape(const Vector3& lossyScale) const override;

private:
    std::shared_ptr<Mesh> mesh;
    uint64_t meshSets = 0; // tells one SetMesh from the next even when a new mesh reuses an address
};

} // namespace platform
