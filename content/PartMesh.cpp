/*
 * Appends each shape's transformed vertices and shifted indices to one growing mesh, and hands out
 * copies of it.
 */
#include "content/PartMesh.h"

#include "platform/geometry/Mesh.h"

namespace content {

PartMesh::PartMesh() : mesh(std::make_shared<platform::Mesh>()) {}

PartMesh& PartMesh::Add(const platform::Mesh& shape, platform::Color color, platform::Vector3 offset,
                        platform::Quaternion rotation) {
    // Taken before the loop adds vertices: after a first shape of 24 vertices, the second one's
    // index 0 must become 24.
    const auto base = static_cast<uint32_t>(mesh->vertices.size());
    const bool normals = shape.normals.size() == shape.vertices.size();
    for (size_t i = 0; i < shape.vertices.size(); ++i) {
        mesh->vertices.push_back(rotation * shape.vertices[i] + offset);
        mesh->normals.push_back(normals ? rotation * shape.normals[i] : platform::Vector3::Up());
        mesh->colors.push_back(color);
        mesh->uvs.push_back(i < shape.uvs.size() ? shape.uvs[i] : platform::Vector2{});
    }
    for (uint32_t index : shape.indices)
        mesh->indices.push_back(base + index);
    return *this;
}

std::shared_ptr<platform::Mesh> PartMesh::Build() const {
    // A copy, so later Add calls leave a mesh already handed out unchanged.
    auto built = std::make_shared<platform::Mesh>(*mesh);
    built->MarkModified();
    return built;
}

} // namespace content
