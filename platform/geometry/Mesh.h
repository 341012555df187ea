#pragma once
// Mesh: triangles on the CPU, for everything that needs a shape: the renderer uploads them, emitters
// sample them, navigation and static colliders can read them. Triangles are wound so that
// Cross(b - a, c - a) points out of the surface (clockwise seen from outside, the left-handed way).
// The primitives are low-poly and flat-shaded (each face has its own vertices), centred on the origin.
// After editing the arrays by hand call MarkModified() so the bounds and every copy made from the mesh
// (the GPU's, an emitter's table) follow. Depends on math and core only.
#include "platform/core/Asset.h"
#include "platform/math/Bounds.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Mesh : public Asset {
public:
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals; // one per vertex, or empty (RecalculateNormals fills them)
    std::vector<Color> colors;    // one per vertex, or empty for white
    std::vector<Vector2> uvs;     // one per vertex, or empty for (0, 0)
    std::vector<uint32_t> indices;

    size_t TriangleCount() const { return indices.size() / 3; }
    const Bounds& GetBounds() const { return bounds; }
    uint64_t Version() const { return version; } // changes with MarkModified
    void MarkModified();                         // recomputes the bounds and bumps the version
    void RecalculateNormals();                   // flat per-triangle normals, shared vertices averaged
    // Whether every array has a valid size and every index names a vertex; logs what is wrong.
    bool Validate() const;

    // Primitives. Segment counts are clamped to something that still makes a solid.
    static std::shared_ptr<Mesh> Box(Vector3 size = Vector3::One());
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 1, int segments = 12);
    static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1, int segments = 12);
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 12, int rings = 8);
    // Total height includes both caps; a height below two radii gives a sphere.
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 12);
    // On the x/z plane facing up (+y), width along x, depth along z.
    static std::shared_ptr<Mesh> Plane(float width = 10, float depth = 10, int subdivisions = 1);
    // On the x/y plane facing -z, towards a camera that looks along +z. UVs span the quad.
    static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);

private:
    Bounds bounds;
    uint64_t version = 1;
};

} // namespace platform
