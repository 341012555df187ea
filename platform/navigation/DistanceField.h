#pragma once
// DistanceField: how far every polygon of a navigation mesh lies from one target, walking, and which
// neighbour leads there. Built once per target (a few microseconds for a small island), it lets any
// number of agents sent to that target find their way without a path of their own: each pulls a short
// string through the next portals of the field from wherever it stands.
// Engine-internal: NavigationSystem and benches drive it with Detour's mesh, forward declared here.
#include "platform/math/Vector3.h"

#include <cstdint>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;

namespace platform {

class DistanceField {
public:
    using PolyRef = uint32_t; // Detour's dtPolyRef (checked where Detour is included)

    // Sizes the field for `mesh` (allocates) and forgets the target. Null forgets the mesh.
    void Reset(const dtNavMesh* mesh, const dtNavMeshQuery* query);
    // Distances from `target`, which lies in polygon `targetRef`. False when that polygon is not on the mesh.
    bool Build(const Vector3& target, PolyRef targetRef);
    bool IsBuilt() const { return built; }
    const Vector3& Target() const { return target; }
    PolyRef TargetRef() const { return targetRef; }

    // From `from`, standing in polygon `ref`: the first corner of the way to the target (the target
    // itself once it is in sight along the field) and the walking distance left. False when the
    // target cannot be reached from that polygon.
    bool Steer(const Vector3& from, PolyRef ref, Vector3& corner, float& remaining) const;

private:
    struct Node {
        PolyRef ref = 0;
        int next = -1;       // the neighbour one portal nearer to the target
        float distance = 0;  // from `entry` to the target along the field
        Vector3 entry;       // where the way crosses into `next`
        Vector3 left, right; // the portal into `next`, seen walking towards it
    };
    int IndexOf(PolyRef ref) const;

    const dtNavMesh* mesh = nullptr;
    const dtNavMeshQuery* query = nullptr;
    std::vector<Node> nodes;
    std::vector<int> tileBase; // first node of each tile
    std::vector<std::pair<float, int>> heap;
    Vector3 target;
    PolyRef targetRef = 0;
    int targetIndex = -1;
    bool built = false;
};

} // namespace platform
