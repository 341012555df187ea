/*
 * Builds the low-poly primitives and keeps a mesh's derived data in step with its arrays. Box,
 * Plane and Quad hand faces straight to a FaceBuilder, while the round solids describe a profile
 * of rings that Revolve sweeps around the y axis into the same builder. Finish runs MarkModified
 * before handing the mesh over, so a primitive leaves here with its bounds already set.
 * RecalculateNormals and Validate work on whatever the arrays hold, including meshes edited by
 * hand.
 */
#include "platform/geometry/Mesh.h"

#include "platform/core/Log.h"

#include <algorithm>
#include <string>

namespace platform {
namespace {

// Collects flat-shaded faces: every face gets its own vertices so edges stay crisp.
class FaceBuilder {
public:
    explicit FaceBuilder(const char* meshName) : mesh(std::make_shared<Mesh>()) { mesh->name = meshName; }

    // Winding decides the normal: Cross(b - a, c - a) must point outwards, so swapping two corners
    // turns the face inside out. Vertices, normals and uvs grow together, which keeps their counts
    // equal as Validate requires.
    void Triangle(Vector3 a, Vector3 b, Vector3 c, Vector2 ua = {}, Vector2 ub = {}, Vector2 uc = {}) {
        Vector3 normal = Vector3::Cross(b - a, c - a).Normalized();
        if (normal == Vector3::Zero()) return; // a pole or a zero-size part: nothing to see
        // Taken before the corners are appended, so the indices name the three new vertices: the
        // second triangle kept gets 3, 4, 5.
        auto first = static_cast<uint32_t>(mesh->vertices.size());
        for (auto [p, uv] : {std::pair{a, ua}, std::pair{b, ub}, std::pair{c, uc}}) {
            mesh->vertices.push_back(p);
            mesh->normals.push_back(normal);
            mesh->uvs.push_back(uv);
        }
        mesh->indices.insert(mesh->indices.end(), {first, first + 1, first + 2});
    }
    // Corners in clockwise order seen from outside.
    void Quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        // Both halves share the diagonal a to c and run in the same direction, so a flat quad gets
        // one normal. It costs six vertices, not four, and its uvs put a at (0, 0) and c at (1,
        // 1).
        Triangle(a, b, c, {0, 0}, {0, 1}, {1, 1});
        Triangle(a, c, d, {0, 0}, {1, 1}, {1, 0});
    }
    // Moves the mesh out and leaves the builder's pointer null, so call it once, after the last
    // face.
    std::shared_ptr<Mesh> Finish() {
        mesh->MarkModified();
        return std::move(mesh);
    }

private:
    std::shared_ptr<Mesh> mesh;
};

// Point number step of segments on a circle at height y. Step 3 of 12 is a quarter turn, from +x
// to +z. Step equal to segments comes back to the start, up to float rounding, which is how
// Revolve closes the last side.
Vector3 Around(float radius, float y, int step, int segments) {
    float angle = 2 * Mathf::PI * static_cast<float>(step) / static_cast<float>(segments);
    return {radius * Mathf::Cos(angle), y, radius * Mathf::Sin(angle)};
}

// Rings of a solid of revolution from the top (index 0) down; radius 0 rings are poles.
struct Ring {
    float y, radius;
};

// Joins each ring to the next with a band of segments quads, two triangles per quad. At a pole two
// corners coincide, so one triangle of each pair has no area and Triangle drops it. No uvs are
// passed, so they are all (0, 0). Fewer than two rings give an empty mesh.
std::shared_ptr<Mesh> Revolve(const char* meshName, const std::vector<Ring>& rings, int segments) {
    FaceBuilder faces(meshName);
    for (size_t r = 0; r + 1 < rings.size(); ++r) {
        const Ring top = rings[r], bottom = rings[r + 1];
        for (int s = 0; s < segments; ++s) {
            Vector3 t0 = Around(top.radius, top.y, s, segments),
                    t1 = Around(top.radius, top.y, s + 1, segments);
            Vector3 b0 = Around(bottom.radius, bottom.y, s, segments);
            Vector3 b1 = Around(bottom.radius, bottom.y, s + 1, segments);
            // Increasing angle runs from +x towards +z, which is anticlockwise seen from above in this
            // left-handed frame, so going top -> next step -> bottom is clockwise from outside.
            faces.Triangle(t0, t1, b1);
            faces.Triangle(t0, b1, b0);
        }
    }
    return faces.Finish();
}

} // namespace

void Mesh::MarkModified() {
    // Bumped before the early return, so emptying a mesh also counts as a change.
    ++version;
    if (vertices.empty()) {
        bounds = Bounds();
        return;
    }
    // Starts from a real vertex rather than zero, which would stretch the box to the origin for a
    // mesh that lies away from it.
    Vector3 lo = vertices[0], hi = vertices[0];
    for (const Vector3& v : vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
    // Starts afresh with one zero per vertex, so a missing or wrongly sized normal array is
    // replaced, not added to.
    normals.assign(vertices.size(), Vector3::Zero());
    // Leftover indices that make no whole triangle are ignored, and triangles naming a missing
    // vertex are skipped.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Unnormalised: larger faces weigh more where vertices are shared.
        Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    // A sum of zero means no usable triangle touches the vertex or its faces cancel out; it gets
    // up, so that every normal has a direction.
    for (Vector3& n : normals)
        n = n == Vector3::Zero() ? Vector3::Up() : n.Normalized();
    // Positions have not moved, so the bounds still hold and only the version needs to change.
    ++version;
}

// Stops at the first fault, so one call logs at most one message. Empty optional arrays pass, and
// so does a mesh with nothing in it.
bool Mesh::Validate() const {
    auto fail = [this](const std::string& what) {
        Log::Error("Mesh '" + name + "' " + what);
        return false;
    };
    if (indices.size() % 3 != 0)
        return fail("has " + std::to_string(indices.size()) + " indices, not whole triangles");
    if (!normals.empty() && normals.size() != vertices.size())
        return fail("has a normal count unlike its vertex count");
    if (!colors.empty() && colors.size() != vertices.size())
        return fail("has a colour count unlike its vertex count");
    if (!uvs.empty() && uvs.size() != vertices.size()) return fail("has a uv count unlike its vertex count");
    for (uint32_t index : indices)
        if (index >= vertices.size())
            return fail("has index " + std::to_string(index) + " past its " +
                        std::to_string(vertices.size()) + " vertices");
    return true;
}

std::shared_ptr<Mesh> Mesh::Box(Vector3 size) {
    FaceBuilder faces("Box");
    Vector3 h = size * 0.5f;
    // Turns corner signs into positions: with size (2, 4, 6), p(1, 1, 1) is (1, 2, 3).
    auto p = [&](float x, float y, float z) { return Vector3{x * h.x, y * h.y, z * h.z}; };
    faces.Quad(p(-1, -1, -1), p(-1, 1, -1), p(1, 1, -1), p(1, -1, -1)); // back (-z)
    faces.Quad(p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), p(-1, -1, 1));     // front (+z)
    faces.Quad(p(-1, -1, 1), p(-1, 1, 1), p(-1, 1, -1), p(-1, -1, -1)); // left (-x)
    faces.Quad(p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1));     // right (+x)
    faces.Quad(p(-1, 1, -1), p(-1, 1, 1), p(1, 1, 1), p(1, 1, -1));     // top (+y)
    faces.Quad(p(-1, -1, 1), p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1)); // bottom (-y)
    return faces.Finish();
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    float h = height * 0.5f;
    // Three bands: top cap, wall, bottom cap. The profile must run from top to bottom, or the
    // faces would point inwards.
    return Revolve("Cylinder", {{h, 0}, {h, radius}, {-h, radius}, {-h, 0}}, segments);
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    float h = height * 0.5f;
    // The origin is at half the height, not on the base: the tip is at h and the base at -h.
    return Revolve("Cone", {{h, 0}, {-h, radius}, {-h, 0}}, segments);
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    // Two rings are the least that leave an equator between the poles.
    rings = std::max(rings, 2);
    std::vector<Ring> profile;
    for (int r = 0; r <= rings; ++r) {
        float polar = Mathf::PI * static_cast<float>(r) / static_cast<float>(rings);
        profile.push_back({radius * Mathf::Cos(polar), radius * Mathf::Sin(polar)});
    }
    auto mesh = Revolve("Sphere", profile, segments);
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
    segments = std::max(segments, 3);
    // Half the length of the straight wall. Radius 0.5 and height 2 give 0.5, so the pole is at
    // 0.5 + 0.5 = 1, half the total height.
    float straight = std::max(height - 2 * radius, 0.0f) * 0.5f;
    // A cap spans a quarter turn, so a quarter of the segments gives similar steps both ways: 12
    // segments make 3 cap rings of 30 degrees.
    const int capRings = std::max(segments / 4, 2);
    std::vector<Ring> profile;
    for (int r = 0; r <= capRings; ++r) { // top cap, pole to equator
        float polar = 0.5f * Mathf::PI * static_cast<float>(r) / static_cast<float>(capRings);
        profile.push_back({straight + radius * Mathf::Cos(polar), radius * Mathf::Sin(polar)});
    }
    // Repeats the equator at -straight; the band between the two equators is the wall.
    for (int r = 0; r <= capRings; ++r) { // bottom cap, equator to pole
        float polar = 0.5f * Mathf::PI * static_cast<float>(r) / static_cast<float>(capRings);
        profile.push_back({-straight - radius * Mathf::Sin(polar), radius * Mathf::Cos(polar)});
    }
    auto mesh = Revolve("Capsule", profile, segments);
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float depth, int subdivisions) {
    // The cost grows with the square: 256 subdivisions already make 131072 triangles, or 393216
    // vertices.
    subdivisions = std::clamp(subdivisions, 1, 256);
    FaceBuilder faces("Plane");
    float step = 1.0f / static_cast<float>(subdivisions);
    for (int i = 0; i < subdivisions; ++i)
        for (int j = 0; j < subdivisions; ++j) {
            // A cell's far edge and its neighbour's near edge come from the same product, so their
            // positions match and no crack opens.
            float u0 = i * step, u1 = (i + 1) * step, v0 = j * step, v1 = (j + 1) * step;
            auto p = [&](float u, float v) { return Vector3{(u - 0.5f) * width, 0, (v - 0.5f) * depth}; };
            faces.Triangle(p(u0, v0), p(u0, v1), p(u1, v1), {u0, v0}, {u0, v1}, {u1, v1});
            faces.Triangle(p(u0, v0), p(u1, v1), p(u1, v0), {u0, v0}, {u1, v1}, {u1, v0});
        }
    return faces.Finish();
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
    FaceBuilder faces("Quad");
    float w = width * 0.5f, h = height * 0.5f;
    // The same corner order as the back of Box, which makes the normal -z.
    faces.Triangle({-w, -h, 0}, {-w, h, 0}, {w, h, 0}, {0, 0}, {0, 1}, {1, 1});
    faces.Triangle({-w, -h, 0}, {w, h, 0}, {w, -h, 0}, {0, 0}, {1, 1}, {1, 0});
    return faces.Finish();
}

} // namespace platform
