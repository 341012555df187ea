#pragma once
// Horde: many agents sent to the same point, moved without a path or a crowd slot of their own. Agents
// that share a target share one DistanceField over the mesh (built again only when the target moves),
// and each walks towards the first corner of that field's way from where it stands. Neighbours are
// met on a grid and only within reach: a walker looks at its nearest few (more for a better
// avoidance), one that stands only at those touching it, so a settled pile costs a grid lookup.
// The arrival rules are NavAgent's: stop at the stopping distance (braking early), or against stopped
// agents for the same target nearer to it; walk again when pushed off the spot, when the target moves
// or when those it stood against have gone.
// Engine-internal: NavigationSystem drives it, and benches drive it straight on Detour's mesh.
#include "platform/math/Vector3.h"
#include "platform/navigation/DistanceField.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace platform {

class Horde {
public:
    using PolyRef = DistanceField::PolyRef;

    struct Agent {
        // Settings, written by the owner whenever it likes.
        float radius = 0.5f, speed = 3.5f, acceleration = 8, stoppingDistance = 0;
        int priority = 50;     // 0..99, 0 most important; gives way to equal or lower numbers only
        uint8_t avoidance = 2; // 0 none .. 4 most neighbours looked at
        bool paused = false;   // brakes and holds; keeps its target
        // State, read by the owner.
        Vector3 position, velocity;
        PolyRef polygon = 0;
        bool holding = false;       // stopped for its target
        bool heldByContact = false; // ... against others rather than at it
        bool avoiding = false;      // last step: steered round someone
        float remaining = 0;        // m still to walk, last step
        bool HasTarget() const { return group >= 0; }

    private:
        friend class Horde;
        bool live = false;
        int group = -1;
        Vector3 holdPosition, nextPosition, corner;
        float stalledFor = 0; // s slowed beside stopped ones while walking; s loose while held
        float queryRange = 0;
        int neighbours = 0;
    };

    // Every agent is dropped and the fields sized for the mesh (null: no mesh).
    void SetMesh(const dtNavMesh* mesh, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    int Add(const Vector3& onMesh, PolyRef polygon); // an index, reused after Remove
    void Remove(int index);
    Agent& operator[](int index) { return agents[static_cast<size_t>(index)]; }
    const Agent& operator[](int index) const { return agents[static_cast<size_t>(index)]; }
    void Walk(int index, const Vector3& target, PolyRef targetRef); // (again) towards target
    void Forget(int index);                                         // no target: brakes and stands
    const Vector3* TargetOf(int index) const;
    void Place(int index, const Vector3& onMesh, PolyRef polygon); // moved there, speed kept
    void Step(float dt);

    size_t Count() const { return count; }
    size_t FieldBuilds() const { return fieldBuilds; }

private:
    struct Group {
        DistanceField field;
        Vector3 target;
        PolyRef targetRef = 0;
        int members = 0;
        bool dirty = false;
    };
    struct Neighbour {
        int index;
        float distance;
    };
    void Leave(Agent& a);
    void BuildGrid();
    void Gather(int index, float range);
    void Decide(int index, float dt);
    void Steer(int index, float dt);
    void Resolve();
    int StoppedAhead(const Agent& a, float gapAllowed, float besideGap, bool& settled, int& beside) const;
    Neighbour* NeighboursOf(int index) { return &neighbours[static_cast<size_t>(index) * MAX_NEIGHBOURS]; }
    const Neighbour* NeighboursOf(int index) const {
        return &neighbours[static_cast<size_t>(index) * MAX_NEIGHBOURS];
    }

    static constexpr int MAX_NEIGHBOURS = 8;
    const dtNavMesh* mesh = nullptr;
    const dtNavMeshQuery* query = nullptr;
    const dtQueryFilter* filter = nullptr;
    std::vector<Agent> agents;
    std::vector<int> freeSlots;
    std::vector<Group> groups;
    std::vector<Neighbour> neighbours; // MAX_NEIGHBOURS per agent, nearest first
    std::vector<Vector3> displacement;
    // The grid: agents sorted by cell, with where they stand beside them, so a neighbour search reads
    // one short run of memory per cell rather than an agent each.
    struct CellPlace {
        float x, z;
    };
    std::vector<int> cellStart, cellItems, cellOf;
    std::vector<CellPlace> cellPlaces;
    float gridMin[2] = {0, 0}, gridMax[2] = {0, 0};
    int gridWidth = 0, gridHeight = 0;
    float cellSize = 1;
    float largestRadius = 0.5f;
    size_t count = 0;
    size_t fieldBuilds = 0;
};

} // namespace platform
