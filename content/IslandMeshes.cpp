/*
 * Builds the island's geometry on the CPU and puts it into the scene. Outlines from ChamferedRect
 * or RoughEllipse go to LandSlab, which relies on their clockwise order to face its triangles
 * outwards. Moved, Turned and TaperedBox make single shapes, which MeshKit can bake with their
 * colours into one mesh. Part then creates an object that draws a mesh, and Group one that only
 * holds a place in the hierarchy.
 */
#include "content/IslandMeshes.h"

#include "platform/core/SceneObject.h"
#include "platform/geometry/Mesh.h"
#include "platform/math/Mathf.h"
#include "platform/render/MeshRenderer.h"

#include <cmath>

namespace content {

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;

// Gives two points per corner, eight in all. With x 0 to 4, z 0 to 2 and cut 0.5 it starts (0,
// 0.5), (0, 1.5), (0.5, 2), (3.5, 2). A cut above half the shorter side would make edges run
// backwards and cross.
Outline ChamferedRect(float minX, float maxX, float minZ, float maxZ, float cut) {
    // Up the left side first: clockwise seen from above.
    return {{minX, minZ + cut}, {minX, maxZ - cut}, {minX + cut, maxZ}, {maxX - cut, maxZ},
            {maxX, maxZ - cut}, {maxX, minZ + cut}, {maxX - cut, minZ}, {minX + cut, minZ}};
}

Outline RoughEllipse(Vector2 centre, Vector2 radii, int points, const std::vector<float>& wobble) {
    Outline outline;
    for (int k = 0; k < points; ++k) {
        // The minus sign makes the walk clockwise: four points with radii (2, 1) and no wobble
        // give (2, 0), (0, -1), (-2, 0), (0, 1).
        const float angle = -2 * platform::Mathf::PI * static_cast<float>(k) / static_cast<float>(points);
        // A wobble list shorter than `points` repeats from its start; an empty one leaves a plain
        // ellipse.
        const float push = wobble.empty() ? 1.0f : wobble[static_cast<size_t>(k) % wobble.size()];
        outline.push_back(centre + Vector2{std::cos(angle) * radii.x, std::sin(angle) * radii.y} * push);
    }
    return outline;
}

// For n corners the mesh has 5n + 1 vertices and 3n triangles: a chamfered rectangle gives 41 and
// 24. Fewer than three corners give an empty mesh, not null.
std::shared_ptr<Mesh> LandSlab(const Outline& outline, float topY, float bottomY, float spread) {
    auto mesh = std::make_shared<Mesh>();
    if (outline.size() < 3) return mesh;
    Vector2 centre;
    for (const Vector2& p : outline)
        centre += p;
    // The mean of the corners, not the centre of the area. The top fans out from it, so each
    // corner must be visible from this point or the fan folds over itself.
    centre = centre / static_cast<float>(outline.size());

    auto add = [&mesh](Vector3 v) {
        mesh->vertices.push_back(v);
        return static_cast<uint32_t>(mesh->vertices.size() - 1);
    };
    auto triangle = [&mesh](uint32_t a, uint32_t b, uint32_t c) {
        mesh->indices.insert(mesh->indices.end(), {a, b, c});
    };

    // The top: a fan around the centre, one shared set of vertices (it is flat anyway).
    const uint32_t middle = add({centre.x, topY, centre.y});
    const uint32_t firstRim = static_cast<uint32_t>(mesh->vertices.size());
    for (const Vector2& p : outline)
        add({p.x, topY, p.y});
    const uint32_t n = static_cast<uint32_t>(outline.size());
    for (uint32_t i = 0; i < n; ++i)
        triangle(middle, firstRim + i, firstRim + (i + 1) % n);

    // The shore: each side its own quad so it is shaded flat, sloping out from the centre.
    auto foot = [&](const Vector2& p) {
        // Moves the corner `spread` away from the centre: one at (3, 4) from it with spread 0.5
        // shifts by (0.3, 0.4). A corner right on the centre has no direction and drops straight
        // down, which avoids a division by zero.
        Vector2 out = p - centre;
        const float length = std::sqrt(out.x * out.x + out.y * out.y);
        if (length > 0) out = out / length;
        const Vector2 q = p + out * spread;
        return Vector3{q.x, bottomY, q.y};
    };
    for (uint32_t i = 0; i < n; ++i) {
        const Vector2& a = outline[i];
        const Vector2& b = outline[(i + 1) % n];
        const uint32_t pa = add({a.x, topY, a.y});
        const uint32_t pb = add({b.x, topY, b.y});
        const uint32_t qa = add(foot(a));
        const uint32_t qb = add(foot(b));
        // Both triangles share the diagonal pa to qb and are wound to face outwards for a
        // clockwise outline; a reversed outline would turn top and shore inside out.
        triangle(pa, qb, pb);
        triangle(pa, qa, qb);
    }
    mesh->RecalculateNormals();
    mesh->MarkModified();
    return mesh;
}

// Normals stay as copied, since a shift does not change directions.
std::shared_ptr<Mesh> Moved(const Mesh& mesh, Vector3 offset) {
    auto moved = std::make_shared<Mesh>(mesh);
    for (Vector3& v : moved->vertices)
        v += offset;
    moved->MarkModified();
    return moved;
}

std::shared_ptr<Mesh> Turned(const Mesh& mesh, platform::Quaternion rotation, Vector3 offset) {
    auto turned = std::make_shared<Mesh>(mesh);
    for (Vector3& v : turned->vertices)
        v = rotation * v + offset;
    // Normals take the rotation but not the offset, being directions rather than points.
    for (Vector3& n : turned->normals)
        n = rotation * n;
    turned->MarkModified();
    return turned;
}

std::shared_ptr<Mesh> TaperedBox(Vector2 bottom, Vector2 top, float height) {
    auto mesh = std::make_shared<Mesh>();
    // Both rings list their corners in the same order, so b[i] lies under t[i] and the side loop
    // can pair them by index.
    const Vector3 b[4] = {{-bottom.x / 2, 0, -bottom.y / 2},
                          {-bottom.x / 2, 0, bottom.y / 2},
                          {bottom.x / 2, 0, bottom.y / 2},
                          {bottom.x / 2, 0, -bottom.y / 2}};
    const Vector3 t[4] = {{-top.x / 2, height, -top.y / 2},
                          {-top.x / 2, height, top.y / 2},
                          {top.x / 2, height, top.y / 2},
                          {top.x / 2, height, -top.y / 2}};
    const Vector3 middle{0, height / 2, 0};
    // Each face gets its own corners, wound so its normal points away from the middle.
    auto face = [&](std::initializer_list<Vector3> corners) {
        std::vector<Vector3> c(corners);
        Vector3 centre;
        for (const Vector3& p : c)
            centre += p;
        centre = centre / static_cast<float>(c.size());
        // Swapping the second and fourth corners reverses the winding but keeps the same quad. The
        // bottom ring, listed like the top one, first gives a normal pointing up, against its
        // downward offset from the middle, so it is swapped; the top is kept.
        if (Vector3::Dot(Vector3::Cross(c[1] - c[0], c[2] - c[0]), centre - middle) < 0)
            std::swap(c[1], c[3]);
        const auto first = static_cast<uint32_t>(mesh->vertices.size());
        mesh->vertices.insert(mesh->vertices.end(), c.begin(), c.end());
        mesh->indices.insert(mesh->indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    };
    face({t[0], t[1], t[2], t[3]});
    face({b[0], b[1], b[2], b[3]});
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        face({b[i], t[i], t[j], b[j]});
    }
    mesh->RecalculateNormals();
    mesh->MarkModified();
    return mesh;
}

platform::Matrix4x4 MeshKit::Frame(Vector3 position, Vector3 eulerDegrees, Vector3 scale) {
    return platform::Matrix4x4::TRS(position, platform::Quaternion::Euler(eulerDegrees), scale);
}

// Bakes the placement into the vertices and adds one colour per vertex, keeping the two lists in
// step. The part's own normals are not copied; Build computes them. Index order is kept, so a
// mirroring scale would turn the part inside out.
void MeshKit::Add(const Mesh& part, const platform::Matrix4x4& placement, platform::Color color) {
    if (!mesh) mesh = std::make_shared<Mesh>();
    // Taken before the part's vertices go in, as its indices count from 0: after 24 earlier
    // vertices, index 2 becomes 26.
    const auto first = static_cast<uint32_t>(mesh->vertices.size());
    for (const Vector3& v : part.vertices) {
        mesh->vertices.push_back(placement.MultiplyPoint3x4(v));
        mesh->colors.push_back(color);
    }
    for (uint32_t index : part.indices)
        mesh->indices.push_back(first + index);
}

std::shared_ptr<Mesh> MeshKit::Build() {
    // Hands the mesh over, so a later Add starts a new one and cannot alter what was returned. A
    // kit with no parts yields an empty mesh.
    std::shared_ptr<Mesh> built = mesh ? std::move(mesh) : std::make_shared<Mesh>();
    mesh.reset();
    // The primitives give every face its own corners, so recomputed normals stay flat.
    built->RecalculateNormals();
    built->MarkModified();
    return built;
}

// Position and scale are relative to `parent`. The mesh and material are passed on as shared
// pointers, so several parts can use the same ones.
platform::SceneObject* Part(const std::string& name, platform::Transform* parent, Vector3 position,
                            const std::shared_ptr<Mesh>& mesh,
                            const std::shared_ptr<platform::Material>& material, Vector3 scale,
                            bool castShadows) {
    platform::SceneObject* object = platform::SceneObject::Create(name, parent);
    object->GetTransform().SetLocalPosition(position);
    object->GetTransform().SetLocalScale(scale);
    auto* renderer = object->AddComponent<platform::MeshRenderer>();
    renderer->SetMesh(mesh);
    renderer->SetMaterial(material);
    renderer->castShadows = castShadows;
    return object;
}

platform::SceneObject* Group(const std::string& name, platform::Transform* parent, Vector3 position) {
    platform::SceneObject* object = platform::SceneObject::Create(name, parent);
    object->GetTransform().SetLocalPosition(position);
    return object;
}

} // namespace content
