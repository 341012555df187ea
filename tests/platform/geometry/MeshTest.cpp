/*
 * Checks the built-in mesh shapes against a table of expected counts and sizes, then walks their
 * triangles to test winding, normals and closedness. Further tests cover clamped arguments and a
 * mesh edited by hand. Each test creates an Engine first, because Validate logs through it.
 * Validate also has to pass before the triangle walk, which indexes the vertex lists directly.
 */
#include "platform/geometry/Mesh.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "tests/support/MathExpect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace platform;
using testing_support::Near;

namespace {

struct PrimitiveCase {
    const char* name;
    // A factory rather than a finished mesh, so the shape is built inside the test while the
    // engine exists.
    std::function<std::shared_ptr<Mesh>()> make;
    size_t triangles;
    Vector3 size;
    bool closed;        // a solid: its faces enclose the centre
    Vector3 openNormal; // for open surfaces: the side every face looks to
};

// The counts follow from the arguments: a box has 6 faces of 2 triangles, a 12-sided cylinder has
// 4 per side, and a plane with 2 divisions has 2 * 2 cells of 2. A capsule's length includes its
// round ends, hence a height of 2.
std::vector<PrimitiveCase> Primitives() {
    return {
        {"Box",
         [] {
             return Mesh::Box({1, 2, 3});
         },
         12,
         {1, 2, 3},
         true,
         {}},
        {"Cylinder", [] { return Mesh::Cylinder(0.5f, 2, 12); }, 48, {1, 2, 1}, true, {}},
        {"Cone", [] { return Mesh::Cone(0.5f, 1, 12); }, 24, {1, 1, 1}, true, {}},
        {"Sphere", [] { return Mesh::Sphere(0.5f, 12, 8); }, 168, {1, 1, 1}, true, {}},
        {"Capsule", [] { return Mesh::Capsule(0.5f, 2, 12); }, 144, {1, 2, 1}, true, {}},
        {"Plane", [] { return Mesh::Plane(10, 6, 2); }, 8, {10, 0, 6}, false, Vector3::Up()},
        {"Quad", [] { return Mesh::Quad(2, 1); }, 2, {2, 1, 0}, false, Vector3::Back()},
    };
}

} // namespace

TEST(MeshPrimitives, CountsBoundsAndOutwardWinding) {
    Engine engine; // Validate logs through the engine's log
    for (const PrimitiveCase& c : Primitives()) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<Mesh> mesh = c.make();
        // Fatal on failure: the loop below relies on complete triangles and indices within range.
        ASSERT_TRUE(mesh->Validate());
        EXPECT_EQ(mesh->TriangleCount(), c.triangles);
        EXPECT_EQ(mesh->normals.size(), mesh->vertices.size());
        EXPECT_EQ(mesh->uvs.size(), mesh->vertices.size());
        EXPECT_TRUE(Near(mesh->GetBounds().Size(), c.size, 1e-4f)) << "bounds size";
        EXPECT_TRUE(Near(mesh->GetBounds().center, Vector3::Zero(), 1e-4f)) << "centred";

        Vector3 areaWeighted;
        for (size_t t = 0; t < mesh->indices.size(); t += 3) {
            Vector3 a = mesh->vertices[mesh->indices[t]], b = mesh->vertices[mesh->indices[t + 1]],
                    c3 = mesh->vertices[mesh->indices[t + 2]];
            // The length of the cross product is twice the triangle's area, so half of it is the
            // area-weighted normal.
            Vector3 cross = Vector3::Cross(b - a, c3 - a);
            ASSERT_GT(cross.Magnitude(), 1e-7f) << "degenerate triangle " << t / 3;
            Vector3 face = cross.Normalized();
            areaWeighted += cross * 0.5f;
            // The stored normals agree with the winding: the renderer culls by winding, lights by normal.
            for (int k = 0; k < 3; ++k)
                EXPECT_GT(Vector3::Dot(face, mesh->normals[mesh->indices[t + k]]), 0.99f)
                    << "triangle " << t / 3;
            if (c.closed) {
                Vector3 centroid = (a + b + c3) / 3.0f;
                // The shapes are convex and centred on the origin, so an outward face points the
                // same way as its own centroid.
                EXPECT_GT(Vector3::Dot(face, centroid), 0.0f) << "triangle " << t / 3 << " faces inwards";
            } else {
                EXPECT_GT(Vector3::Dot(face, c.openNormal), 0.999f) << "triangle " << t / 3;
            }
        }
        // A closed surface's area-weighted normals cancel out; a hole or a flipped face would not.
        if (c.closed) {
            // In the box, for example, the top adds (0, 3, 0) and the bottom (0, -3, 0).
            EXPECT_TRUE(Near(areaWeighted, Vector3::Zero(), 1e-4f)) << "closed";
        }
    }
}

TEST(MeshPrimitives, DegenerateArgumentsStillGiveASolid) {
    Engine engine;
    auto cylinder = Mesh::Cylinder(1, 1, 1); // clamped to a triangular prism
    EXPECT_TRUE(cylinder->Validate());
    // Three sides of two triangles plus three for each cap.
    EXPECT_EQ(cylinder->TriangleCount(), 12u);
    auto plane = Mesh::Plane(1, 1, 0);
    // Zero divisions count as one: a single cell of two triangles.
    EXPECT_EQ(plane->TriangleCount(), 2u);
}

TEST(MeshEditing, MarkModifiedFollowsTheVerticesAndValidateNamesTheFault) {
    Engine engine;
    LogCapture log;
    Log::SetEcho(false);
    Mesh mesh;
    mesh.name = "shard";
    mesh.vertices = {{0, 0, 0}, {0, 0, 2}, {4, 0, 0}};
    mesh.indices = {0, 1, 2};
    uint64_t before = mesh.Version();
    // The vertex list is a public field, so the mesh has to be told after a direct edit.
    mesh.MarkModified();
    EXPECT_NE(mesh.Version(), before);
    EXPECT_TRUE(Near(mesh.GetBounds().Max(), {4, 0, 2}, 1e-6f)) << "max";

    mesh.RecalculateNormals();
    ASSERT_EQ(mesh.normals.size(), 3u);
    // The edges (0, 0, 2) and (4, 0, 0) have the cross product (0, 8, 0), which is straight up.
    EXPECT_TRUE(Near(mesh.normals[0], Vector3::Up(), 1e-5f)) << "flat normal";
    EXPECT_TRUE(mesh.Validate());

    mesh.indices = {0, 1, 7};
    EXPECT_FALSE(mesh.Validate());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'shard' has index 7 past its 3 vertices"));
    mesh.indices = {0, 1};
    EXPECT_FALSE(mesh.Validate());
    // Repairs the indices so that only the colours, one for three vertices, are at fault.
    mesh.indices = {0, 1, 2};
    mesh.colors = {Color::Red()};
    EXPECT_FALSE(mesh.Validate());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "colour count"));
    Log::SetEcho(true);
}
