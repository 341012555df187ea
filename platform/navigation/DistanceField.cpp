/*
 * Spreads walking distances outwards from one target over the ground polygons of a Detour
 * navigation mesh, then steers agents along the result. Reset lays out one node per polygon, Build
 * runs Dijkstra's algorithm from the target and leaves in each reached node its distance, the next
 * polygon and the portal to cross, and Steer follows those links and pulls the path tight. They
 * must run in that order, and Reset again once the mesh's tiles change. Steer only reads the
 * nodes, so one Build can serve many agents. Lengths are measured on the ground plane, without
 * height.
 */
#include "platform/navigation/DistanceField.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace platform {
namespace {

static_assert(std::is_same_v<DistanceField::PolyRef, dtPolyRef>, "Detour built with 64-bit polygon refs");

constexpr float FAR = std::numeric_limits<float>::max();
constexpr int MAX_PORTALS = 12; // pulled per agent and frame; corners farther on do not change the first
constexpr float PORTAL_MARGIN = 0.2f; // m kept off a portal's ends, so corners are rounded, not scraped

float Flat(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
// Twice the signed area of the triangle, on the ground plane, as Detour's funnel takes it.
float Area2(const Vector3& a, const Vector3& b, const Vector3& c) {
    // Positive when c lies to the right of the line from a to b, seen from above: with a at the
    // origin, b at z = 1 and c at x = 1 the result is 1. Steer's comparisons depend on this sign.
    const float abx = b.x - a.x, abz = b.z - a.z, acx = c.x - a.x, acz = c.z - a.z;
    return acx * abz - abx * acz;
}
bool Same(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    // The limit is on the squared distance, so points closer than 0.001 count as one.
    return dx * dx + dz * dz < 1e-6f;
}
// The point of the portal nearest to `p`, kept off its ends.
Vector3 OnPortal(const Vector3& left, const Vector3& right, const Vector3& p) {
    const Vector3 d = right - left;
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    if (length < 1e-4f) return left;
    // The margin becomes a fraction of the portal. On a 2 m portal t stays within [0.1, 0.9]; at
    // 0.4 m or less the margin is half the length and the midpoint is the only choice.
    const float margin = std::min(PORTAL_MARGIN, length * 0.5f) / length;
    const float t = ((p.x - left.x) * d.x + (p.z - left.z) * d.z) / (length * length);
    return left + d * std::clamp(t, margin, 1 - margin);
}

// The edge of `fromPoly` that leads into `to`, as Detour's own portal lookup gives it: left then right,
// walking out of `fromPoly`. False when they are not neighbours.
bool Portal(const dtMeshTile& tile, const dtPoly& fromPoly, dtPolyRef to, Vector3& left, Vector3& right) {
    for (unsigned int k = fromPoly.firstLink; k != DT_NULL_LINK; k = tile.links[k].next) {
        const dtLink& link = tile.links[k];
        if (link.ref != to) continue;
        const float* v0 = &tile.verts[fromPoly.verts[link.edge] * 3];
        // The modulo joins the last vertex back to the first for the closing edge.
        const float* v1 = &tile.verts[fromPoly.verts[(link.edge + 1) % fromPoly.vertCount] * 3];
        left = {v0[0], v0[1], v0[2]};
        right = {v1[0], v1[1], v1[2]};
        // A side of 0xff marks a link inside the tile, which spans the whole edge. Across a border
        // bmin and bmax give the shared stretch in 255ths: 51 and 204 keep the part from 0.2 to
        // 0.8.
        if (link.side != 0xff && (link.bmin != 0 || link.bmax != 255)) { // part of a tile's border
            const Vector3 a = left, d = right - left;
            left = a + d * (link.bmin / 255.0f);
            right = a + d * (link.bmax / 255.0f);
        }
        return true;
    }
    return false;
}

} // namespace

// Drops any earlier field, so Steer returns false until the next Build. The mesh pointer is kept,
// and the mesh must outlive its use here.
void DistanceField::Reset(const dtNavMesh* m, const dtNavMeshQuery* q) {
    mesh = m;
    query = q;
    built = false;
    targetIndex = -1;
    nodes.clear();
    tileBase.clear();
    if (!mesh || !query) return;
    int total = 0;
    tileBase.assign(static_cast<size_t>(mesh->getMaxTiles()), -1);
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh->getTile(i); tile && tile->header) {
            // Tiles share one flat array: with 10 polygons in the first tile and 7 in the second,
            // their bases are 0 and 10. Slots without a loaded tile keep -1.
            tileBase[static_cast<size_t>(i)] = total;
            total += tile->header->polyCount;
        }
    nodes.resize(static_cast<size_t>(total));
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh->getTile(i); tile && tile->header) {
            // The polygon index sits in the low bits of a reference, so it can be or-ed onto the
            // tile's base.
            const dtPolyRef base = mesh->getPolyRefBase(tile);
            for (int p = 0; p < tile->header->polyCount; ++p)
                nodes[static_cast<size_t>(tileBase[static_cast<size_t>(i)] + p)].ref =
                    base | static_cast<dtPolyRef>(p);
        }
    // An estimate of one entry per possible polygon edge, reserved ahead of Build; it is not a
    // limit.
    heap.reserve(static_cast<size_t>(total) * DT_VERTS_PER_POLYGON + 1);
}

int DistanceField::IndexOf(PolyRef ref) const {
    if (!mesh || !ref) return -1;
    unsigned int salt, tile, poly;
    mesh->decodePolyId(ref, salt, tile, poly);
    if (tile >= tileBase.size() || tileBase[tile] < 0) return -1;
    const int index = tileBase[tile] + static_cast<int>(poly);
    // Comparing the whole reference also checks the salt, so a reference to a tile that has since
    // been replaced is rejected even if its slot and polygon index fit.
    return index < static_cast<int>(nodes.size()) && nodes[static_cast<size_t>(index)].ref == ref ? index
                                                                                                  : -1;
}

bool DistanceField::Build(const Vector3& to, PolyRef toRef) {
    // Cleared first, so a failed Build makes Steer refuse instead of following the previous
    // target.
    built = false;
    targetIndex = IndexOf(toRef);
    if (targetIndex < 0) return false;
    target = to;
    targetRef = toRef;
    // A next of -1 marks a polygon as unreached; left, right and entry mean nothing until next is
    // set, apart from the target's own entry.
    for (Node& n : nodes) {
        n.distance = FAR;
        n.next = -1;
    }
    Node& start = nodes[static_cast<size_t>(targetIndex)];
    start.distance = 0;
    start.entry = to;
    heap.clear();
    heap.push_back({0.0f, targetIndex});
    // The standard heap keeps its largest element on top, so the comparison is reversed to bring
    // out the shortest distance.
    const auto cheaper = [](const std::pair<float, int>& a, const std::pair<float, int>& b) {
        return a.first > b.first;
    };
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), cheaper);
        const auto [distance, index] = heap.back();
        heap.pop_back();
        const Node& u = nodes[static_cast<size_t>(index)];
        // A better route pushes a second entry instead of updating the first, so the older, longer
        // one surfaces later and is skipped.
        if (distance > u.distance) continue; // a stale entry
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        mesh->getTileAndPolyByRefUnsafe(u.ref, &tile, &poly);
        if (poly->getType() != DT_POLYTYPE_GROUND) continue;
        for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next) {
            const int v = IndexOf(tile->links[k].ref);
            if (v < 0) continue;
            Node& n = nodes[static_cast<size_t>(v)];
            const dtMeshTile* fromTile = nullptr;
            const dtPoly* fromPoly = nullptr;
            mesh->getTileAndPolyByRefUnsafe(n.ref, &fromTile, &fromPoly);
            // Off-mesh connections are left out, so the field never leads across one.
            if (fromPoly->getType() != DT_POLYTYPE_GROUND) continue;
            Vector3 l, r;
            // The search runs from the target outwards but agents walk the other way, so the
            // portal is looked up from the neighbour into u. That puts left and right in walking
            // order and skips neighbours with no link back.
            if (!Portal(*fromTile, *fromPoly, u.ref, l, r)) continue;
            const Vector3 entry = OnPortal(l, r, u.entry);
            // Distance adds up straight hops between entry points: 5 at u plus a hop of 3 gives 8.
            // It approximates the tightened path Steer finds.
            const float through = u.distance + Flat(entry, u.entry);
            if (through >= n.distance) continue;
            n.distance = through;
            n.next = index;
            n.entry = entry;
            n.left = l;
            n.right = r;
            heap.push_back({through, v});
            std::push_heap(heap.begin(), heap.end(), cheaper);
        }
    }
    built = true;
    return true;
}

bool DistanceField::Steer(const Vector3& from, PolyRef ref, Vector3& corner, float& remaining) const {
    if (!built) return false;
    const int index = IndexOf(ref);
    if (index < 0) return false;
    const Node& here = nodes[static_cast<size_t>(index)];
    // Detour polygons are convex, so within the target's own polygon the straight line is clear.
    if (index == targetIndex) {
        corner = target;
        remaining = Flat(from, target);
        return true;
    }
    // Unreached polygons have no route; corner and remaining are left untouched.
    if (here.next < 0) return false;
    remaining = Flat(from, here.entry) + here.distance;
    // The funnel over the next portals: the first corner it closes on is where to head.
    Vector3 apex = from, funnelLeft = from, funnelRight = from;
    int at = index;
    for (int i = 0; i <= MAX_PORTALS; ++i) {
        const Node& n = nodes[static_cast<size_t>(at)];
        // The walk ends at the target or after MAX_PORTALS portals. Both sides then close to a
        // single point, which tests whether that point is visible through the funnel.
        const bool end = at == targetIndex || i == MAX_PORTALS;
        const Vector3 left = end ? (at == targetIndex ? target : n.entry) : n.left;
        const Vector3 right = end ? left : n.right;
        // A side may only move inwards. It is accepted while the funnel is still a point at the
        // apex or the new right end stays right of the left side; once it crosses over, the path
        // must bend round the left corner.
        if (Area2(apex, funnelRight, right) <= 0) {
            if (Same(apex, funnelRight) || Area2(apex, funnelLeft, right) > 0) {
                funnelRight = right;
            } else {
                corner = funnelLeft;
                return true;
            }
        }
        // The same test mirrored: a left end that crosses the right side makes the right corner
        // the one to head for.
        if (Area2(apex, funnelLeft, left) >= 0) {
            if (Same(apex, funnelLeft) || Area2(apex, funnelRight, left) < 0) {
                funnelLeft = left;
            } else {
                corner = funnelRight;
                return true;
            }
        }
        if (end) break;
        at = n.next;
    }
    corner = funnelLeft; // the funnel stayed open to its end: that end point is in sight
    return true;
}

} // namespace platform
