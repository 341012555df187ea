#include "content/IslandMeshes.h"

#include "platform/geometry/Mesh.h"
#include "platform/math/Mathf.h"

#include <cmath>

namespace content {

using platform::Mesh;
using platform::Vector2;
using platform::Vector3;

Outline ChamferedRect(float minX, float maxX, float minZ, float maxZ, float cut) {
    // Up the left side first: clockwise seen from above.
    return {{minX, minZ + cut}, {minX, maxZ - cut}, {minX + cut, maxZ}, {maxX - cut, maxZ},
            {maxX, maxZ - cut}, {maxX, minZ + cut}, {maxX - cut, minZ}, {minX + cut, minZ}};
}

Outline RoughEllipse(Vector2 centre, Vector2 radii, int points, const std::vector<float>& wobble) {
    Outline outline;
    for (int k = 0; k < points; ++k) {
        const float angle = -2 * platform::Mathf::PI * static_cast<float>(k) / static_cast<float>(points);
        const float push = wobble.empty() ? 1.0f : wobble[static_cast<size_t>(k) % wobble.size()];
        outline.push_back(centre + Vector2{std::cos(angle) * radii.x, std::sin(angle) * radii.y} * push);
    }
    return outline;
}

std::shared_ptr<Mesh> LandSlab(const Outline& outline, float topY, float bottomY, float spread) {
    auto mesh = std::make_shared<Mesh>();
    if (outline.size() < 3) return mesh;
    Vector2 centre;
    for (const Vector2& p : outline)
        centre += p;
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
        triangle(pa, qb, pb);
        triangle(pa, qa, qb);
    }
    mesh->RecalculateNormals();
    mesh->MarkModified();
    return mesh;
}

std::shared_ptr<Mesh> Moved(const Mesh& mesh, Vector3 offset) {
    auto moved = std::make_shared<Mesh>(mesh);
    for (Vector3& v : moved->vertices)
        v += offset;
    moved->MarkModified();
    return moved;
}

} // namespace content
