#include "platform/navigation/Horde.h"

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

constexpr float SAME_TARGET = 0.01f; // m: targets this close are one
constexpr float ARRIVE_MIN = 0.05f;  // m: "at the target" for a stopping distance of 0
constexpr float CONTACT_GAP = 0.25f; // m between two bodies that counts as touching
constexpr float STALL_GAP = 0.6f;    // m: hovering this near stopped ones without getting on stops too
// m: one held by a contact walks again once none stands this near. Tighter than a crowd agent's:
// bodies here do not sink into each other, so a gap that opens is one to close.
constexpr float RELEASE_GAP = CONTACT_GAP;
constexpr float STALL_SECONDS = 0.75f;
constexpr float LOOSE_SECONDS = 0.4f;
constexpr float STILL_SPEED = 0.05f; // m/s
constexpr float HORIZON = 1.2f;      // s looked ahead for a coming collision
constexpr float AVOID_MARGIN = 0.1f; // m kept between passing bodies
constexpr int RESOLVE_PASSES = 3;
constexpr float RESOLVE_FACTOR = 0.7f;
constexpr int MAX_VISITED = 16;
constexpr float MAX_CELLS = 65536;
// m per step: one that stands ignores nudges smaller than this, so a settled pile stays put (and the
// engine has no transform to write for it).
constexpr float STANDING_DEAD_BAND = 0.003f;

float Flat(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
float FlatLength(const Vector3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

} // namespace

void Horde::SetMesh(const dtNavMesh* m, const dtNavMeshQuery* q, const dtQueryFilter* f) {
    mesh = m;
    query = q;
    filter = f;
    agents.clear();
    freeSlots.clear();
    for (Group& g : groups) {
        g.members = 0;
        g.field.Reset(mesh, query);
    }
    count = 0;
    gridWidth = gridHeight = 0;
    gridMin[0] = gridMin[1] = gridMax[0] = gridMax[1] = 0;
    cellSize = 0; // the next step sizes the grid
    if (!mesh) return;
    float low[2] = {1e30f, 1e30f}, high[2] = {-1e30f, -1e30f};
    for (int i = 0; i < mesh->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh->getTile(i); tile && tile->header) {
            low[0] = std::min(low[0], tile->header->bmin[0]);
            low[1] = std::min(low[1], tile->header->bmin[2]);
            high[0] = std::max(high[0], tile->header->bmax[0]);
            high[1] = std::max(high[1], tile->header->bmax[2]);
        }
    if (low[0] > high[0]) return;
    gridMin[0] = low[0];
    gridMin[1] = low[1];
    gridMax[0] = high[0];
    gridMax[1] = high[1];
}

int Horde::Add(const Vector3& onMesh, PolyRef polygon) {
    int index;
    if (!freeSlots.empty()) {
        index = freeSlots.back();
        freeSlots.pop_back();
    } else {
        index = static_cast<int>(agents.size());
        agents.emplace_back();
        neighbours.resize(agents.size() * MAX_NEIGHBOURS);
        cellOf.resize(agents.size());
        cellItems.resize(agents.size());
        cellPlaces.resize(agents.size());
        displacement.resize(agents.size());
        freeSlots.reserve(agents.size()); // so a death and a respawn never allocate
    }
    Agent& a = agents[static_cast<size_t>(index)];
    a = Agent{};
    a.live = true;
    Place(index, onMesh, polygon);
    ++count;
    return index;
}

void Horde::Remove(int index) {
    Agent& a = agents[static_cast<size_t>(index)];
    if (!a.live) return;
    Leave(a);
    a.live = false;
    freeSlots.push_back(index);
    --count;
}

void Horde::Leave(Agent& a) {
    if (a.group >= 0) --groups[static_cast<size_t>(a.group)].members;
    a.group = -1;
}

void Horde::Walk(int index, const Vector3& target, PolyRef targetRef) {
    Agent& a = agents[static_cast<size_t>(index)];
    a.holding = a.heldByContact = false;
    a.stalledFor = 0;
    if (a.group >= 0 &&
        (groups[static_cast<size_t>(a.group)].target - target).SqrMagnitude() <= SAME_TARGET * SAME_TARGET)
        return;
    Leave(a);
    int found = -1, spare = -1;
    for (size_t g = 0; g < groups.size() && found < 0; ++g) {
        if (groups[g].members > 0 && (groups[g].target - target).SqrMagnitude() <= SAME_TARGET * SAME_TARGET)
            found = static_cast<int>(g);
        else if (groups[g].members == 0 && spare < 0)
            spare = static_cast<int>(g);
    }
    if (found < 0) {
        if (spare < 0) {
            spare = static_cast<int>(groups.size());
            groups.emplace_back();
            groups.back().field.Reset(mesh, query);
        }
        Group& g = groups[static_cast<size_t>(spare)];
        g.target = target;
        g.targetRef = targetRef;
        g.dirty = true;
        found = spare;
    }
    a.group = found;
    ++groups[static_cast<size_t>(found)].members;
}

void Horde::Forget(int index) {
    Agent& a = agents[static_cast<size_t>(index)];
    Leave(a);
    a.holding = a.heldByContact = false;
}

const Vector3* Horde::TargetOf(int index) const {
    const Agent& a = agents[static_cast<size_t>(index)];
    return a.group >= 0 ? &groups[static_cast<size_t>(a.group)].target : nullptr;
}

void Horde::Place(int index, const Vector3& onMesh, PolyRef polygon) {
    Agent& a = agents[static_cast<size_t>(index)];
    a.position = a.nextPosition = a.holdPosition = onMesh;
    a.polygon = polygon;
}

void Horde::BuildGrid() {
    largestRadius = 0.01f;
    for (const Agent& a : agents)
        if (a.live) largestRadius = std::max(largestRadius, a.radius);
    // A cell as wide as the reach of one standing, so it looks at the cells next to its own only.
    // On a wide mesh the cells grow instead, so clearing them each step stays cheap.
    const float area = (gridMax[0] - gridMin[0] + 1) * (gridMax[1] - gridMin[1] + 1);
    const float cell = std::max(2 * largestRadius + RELEASE_GAP, std::sqrt(area / MAX_CELLS));
    if (std::abs(cell - cellSize) > 1e-4f) {
        cellSize = cell;
        gridWidth = static_cast<int>((gridMax[0] - gridMin[0]) / cellSize) + 1;
        gridHeight = static_cast<int>((gridMax[1] - gridMin[1]) / cellSize) + 1;
        cellStart.assign(static_cast<size_t>(gridWidth * gridHeight + 1), 0);
    }
    std::fill(cellStart.begin(), cellStart.end(), 0);
    const int cells = gridWidth * gridHeight;
    for (size_t i = 0; i < agents.size(); ++i) {
        const Agent& a = agents[i];
        if (!a.live) {
            cellOf[i] = -1;
            continue;
        }
        const int cx = std::clamp(static_cast<int>((a.position.x - gridMin[0]) / cellSize), 0, gridWidth - 1);
        const int cz =
            std::clamp(static_cast<int>((a.position.z - gridMin[1]) / cellSize), 0, gridHeight - 1);
        cellOf[i] = cz * gridWidth + cx;
        ++cellStart[static_cast<size_t>(cellOf[i])];
    }
    // Each cell's count becomes its end, and filling back to front brings it down to its start.
    for (int c = 1; c < cells; ++c)
        cellStart[static_cast<size_t>(c)] += cellStart[static_cast<size_t>(c) - 1];
    cellStart[static_cast<size_t>(cells)] = cells > 0 ? cellStart[static_cast<size_t>(cells) - 1] : 0;
    for (size_t i = agents.size(); i-- > 0;)
        if (cellOf[i] >= 0) {
            const auto slot = static_cast<size_t>(--cellStart[static_cast<size_t>(cellOf[i])]);
            cellItems[slot] = static_cast<int>(i);
            cellPlaces[slot] = {agents[i].position.x, agents[i].position.z};
        }
}

// The nearest neighbours within `range`, scanning rings of cells outwards and stopping once the list
// is full of ones nearer than any further ring could hold: a dense crowd is scanned less far.
void Horde::Gather(int index, float range) {
    Agent& a = agents[static_cast<size_t>(index)];
    Neighbour* list = NeighboursOf(index);
    int n = 0;
    const int cx = cellOf[static_cast<size_t>(index)] % gridWidth,
              cz = cellOf[static_cast<size_t>(index)] / gridWidth;
    const int rings = static_cast<int>(std::ceil(range / cellSize));
    const float rangeSquared = range * range;
    for (int k = 0; k <= rings; ++k) {
        // Any agent in ring k is at least (k - 1) cells away.
        const float nearest = static_cast<float>(k - 1) * cellSize;
        if (n == MAX_NEIGHBOURS && k > 1 && list[n - 1].distance <= nearest * nearest) break;
        for (int z = cz - k; z <= cz + k; ++z) {
            if (z < 0 || z >= gridHeight) continue;
            const bool edgeRow = z == cz - k || z == cz + k;
            for (int x = cx - k; x <= cx + k; x += edgeRow ? 1 : 2 * k) {
                if (x >= 0 && x < gridWidth) {
                    const int cell = z * gridWidth + x;
                    for (int s = cellStart[static_cast<size_t>(cell)];
                         s < cellStart[static_cast<size_t>(cell) + 1]; ++s) {
                        const int j = cellItems[static_cast<size_t>(s)];
                        if (j == index) continue;
                        const CellPlace& p = cellPlaces[static_cast<size_t>(s)];
                        const float dx = p.x - a.position.x, dz = p.z - a.position.z;
                        const float d = dx * dx + dz * dz; // squared until the list is done
                        if (d >= rangeSquared || (n == MAX_NEIGHBOURS && d >= list[n - 1].distance)) continue;
                        int at = n < MAX_NEIGHBOURS ? n++ : n - 1;
                        while (at > 0 && list[at - 1].distance > d) {
                            list[at] = list[at - 1];
                            --at;
                        }
                        list[at] = {j, d};
                    }
                }
                if (k == 0) break;
            }
        }
    }
    for (int k = 0; k < n; ++k)
        list[k].distance = std::sqrt(list[k].distance);
    a.neighbours = n;
}

// Stopped agents for the same target that `a` touches (or will, once it brakes) on its way: nearer to
// the target and in front rather than beside. `settled`: one of them stopped at the target itself.
// `beside` counts those within `besideGap` nearer to the target in any direction.
int Horde::StoppedAhead(const Agent& a, float gapAllowed, float besideGap, bool& settled, int& beside) const {
    settled = false;
    beside = 0;
    const Vector3& target = groups[static_cast<size_t>(a.group)].target;
    const float ownToGoal = Flat(a.position, target);
    if (ownToGoal < 1e-4f) return 0;
    const float goalX = (target.x - a.position.x) / ownToGoal, goalZ = (target.z - a.position.z) / ownToGoal;
    const Neighbour* list = NeighboursOf(static_cast<int>(&a - agents.data()));
    int ahead = 0;
    for (int k = 0; k < a.neighbours; ++k) {
        const Agent& other = agents[static_cast<size_t>(list[k].index)];
        if (!other.holding || other.group != a.group) continue;
        if (Flat(other.position, target) >= ownToGoal) continue;
        const float distance = list[k].distance;
        if (distance < 1e-4f) continue;
        const float dirX = (other.position.x - a.position.x) / distance,
                    dirZ = (other.position.z - a.position.z) / distance;
        const float closing = a.velocity.x * dirX + a.velocity.z * dirZ;
        const float brake = closing > 0 && a.acceleration > 0 ? closing * closing / (2 * a.acceleration) : 0;
        const float gap = distance - a.radius - other.radius - brake;
        if (gap <= besideGap) ++beside;
        if (gap > gapAllowed || dirX * goalX + dirZ * goalZ < 0.3f) continue; // beside: slide round
        ++ahead;
        settled |= !other.heldByContact;
    }
    return ahead;
}

void Horde::Decide(int index, float dt) {
    Agent& a = agents[static_cast<size_t>(index)];
    if (a.group < 0) {
        a.holding = a.heldByContact = false;
        a.remaining = 0;
        return;
    }
    if (a.paused) return;
    const float speedNow = FlatLength(a.velocity);
    bool settled = false;
    int beside = 0;
    if (!a.holding) {
        const DistanceField& field = groups[static_cast<size_t>(a.group)].field;
        if (!field.Steer(a.position, a.polygon, a.corner, a.remaining)) {
            a.remaining = 0;
            a.corner = a.position; // no way there from here: stand
            return;
        }
        const float brake = a.acceleration > 0 ? speedNow * speedNow / (2 * a.acceleration) : 0;
        if (a.remaining <= std::max(a.stoppingDistance, ARRIVE_MIN) + brake) {
            a.holding = true;
            a.heldByContact = false;
            a.holdPosition = a.position;
        } else {
            // Against the ones already stopped: rest on three (a packed pile; on two, as crowd agents
            // do, a stream queues behind the pile instead of wrapping round it), on one that stands at
            // the target itself, or on one after failing to get past it.
            const int ahead = StoppedAhead(a, CONTACT_GAP, STALL_GAP, settled, beside);
            const bool stalled = speedNow < 0.5f * a.speed;
            a.stalledFor = beside > 0 && stalled ? a.stalledFor + dt : 0;
            if (ahead >= 3 || (ahead == 1 && settled) || a.stalledFor > STALL_SECONDS) {
                a.holding = a.heldByContact = true;
                a.holdPosition = a.position;
                a.stalledFor = 0;
            }
        }
    } else {
        if (speedNow > STILL_SPEED) a.holdPosition = a.position; // still braking
        const float pushed = Flat(a.position, a.holdPosition);
        // Held by a contact that is gone: walk on, once the gap has stayed open a moment (a pile's
        // rim jostles, and each gap that opens for a frame is not worth a walk).
        const bool loose = a.heldByContact && (StoppedAhead(a, 0, RELEASE_GAP, settled, beside), beside == 0);
        a.stalledFor = loose ? a.stalledFor + dt : 0;
        if (pushed > std::max(0.2f, a.radius * 0.6f) || a.stalledFor > LOOSE_SECONDS) {
            a.holding = a.heldByContact = false;
            a.stalledFor = 0;
            if (!groups[static_cast<size_t>(a.group)].field.Steer(a.position, a.polygon, a.corner,
                                                                  a.remaining))
                a.corner = a.position;
        }
    }
    if (a.holding) a.remaining = 0;
}

void Horde::Steer(int index, float dt) {
    Agent& a = agents[static_cast<size_t>(index)];
    Vector3 desired;
    a.avoiding = false;
    const bool walking = a.group >= 0 && !a.holding && !a.paused;
    if (walking) {
        Vector3 toCorner = a.corner - a.position;
        toCorner.y = 0;
        const float length = FlatLength(toCorner);
        if (length > 1e-4f) desired = toCorner * (a.speed / length);
        const int looked = std::min<int>(a.neighbours, 2 * a.avoidance);
        const Neighbour* list = NeighboursOf(index);
        Vector3 away;
        for (int k = 0; k < looked; ++k) {
            const Agent& other = agents[static_cast<size_t>(list[k].index)];
            if (other.priority > a.priority) continue; // less important ones give way to this one
            const Vector3 p{other.position.x - a.position.x, 0, other.position.z - a.position.z};
            const Vector3 otherVelocity =
                other.holding || other.paused ? Vector3{} : Vector3{other.velocity.x, 0, other.velocity.z};
            const Vector3 w = desired - otherVelocity;
            const float ww = w.x * w.x + w.z * w.z;
            if (ww < 1e-6f) continue;
            const float t = (p.x * w.x + p.z * w.z) / ww;
            if (t <= 0 || t > HORIZON) continue;
            Vector3 m = w * t - p; // where this one passes the other, seen from it
            float closest = FlatLength(m);
            const float reach = a.radius + other.radius + AVOID_MARGIN;
            if (closest >= reach) continue;
            if (closest < 1e-3f) { // head on: both keep right
                m = Vector3{w.z, 0, -w.x};
                closest = 0;
            }
            const float weight = other.priority < a.priority ? 1.0f : 0.5f;
            const float strength = (reach - closest) / reach * (1 - t / HORIZON) * weight;
            away += m * (2 * a.speed * strength / std::max(FlatLength(m), 1e-4f));
            a.avoiding = true;
        }
        if (a.avoiding) {
            desired += away;
            const float s = FlatLength(desired);
            if (s > a.speed) desired *= a.speed / s;
        }
    }
    Vector3 change{desired.x - a.velocity.x, 0, desired.z - a.velocity.z};
    const float most = std::max(0.0f, a.acceleration) * dt;
    const float size = FlatLength(change);
    if (size > most) change *= most / size;
    a.velocity = Vector3{a.velocity.x + change.x, 0, a.velocity.z + change.z};
    a.nextPosition = a.position + a.velocity * dt;
}

// Overlapping bodies are pushed apart, each taking its share of each overlap (summed, not averaged: a
// body squeezed from all sides is pushed out of all of them), a few passes over the neighbours found.
void Horde::Resolve() {
    for (int pass = 0; pass < RESOLVE_PASSES; ++pass) {
        for (size_t i = 0; i < agents.size(); ++i) {
            Agent& a = agents[i];
            displacement[i] = Vector3{};
            if (!a.live) continue;
            const Neighbour* list = NeighboursOf(static_cast<int>(i));
            int touching = 0;
            for (int k = 0; k < a.neighbours; ++k) {
                const Agent& other = agents[static_cast<size_t>(list[k].index)];
                float dx = a.nextPosition.x - other.nextPosition.x,
                      dz = a.nextPosition.z - other.nextPosition.z;
                const float reach = a.radius + other.radius;
                float d2 = dx * dx + dz * dz;
                if (d2 >= reach * reach) continue;
                float d = std::sqrt(d2);
                if (d < 1e-4f) { // on top of each other: apart along a direction both agree on
                    const bool first = i < static_cast<size_t>(list[k].index);
                    dx = first ? 1.0f : -1.0f;
                    dz = 0;
                    d = 1;
                    d2 = 0;
                }
                const float push = (reach - std::sqrt(d2)) * 0.5f * RESOLVE_FACTOR / d;
                displacement[i] += Vector3{dx * push, 0, dz * push};
                ++touching;
            }
            // One that stopped at the target is not pressed towards it by the crowd behind, or the
            // first ones would end up inside the stopping circle.
            if (touching > 0 && a.holding && !a.heldByContact) {
                const Vector3& target = groups[static_cast<size_t>(a.group)].target;
                const float tx = target.x - a.nextPosition.x, tz = target.z - a.nextPosition.z;
                const float length = std::sqrt(tx * tx + tz * tz);
                const float inwards =
                    length > 1e-4f ? (displacement[i].x * tx + displacement[i].z * tz) / length : 0;
                if (inwards > 0) displacement[i] -= Vector3{tx, 0, tz} * (inwards / length);
            }
        }
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i].live) agents[i].nextPosition += displacement[i];
    }
}

void Horde::Step(float dt) {
    if (!mesh || count == 0 || dt <= 0) return;
    for (Group& g : groups)
        if (g.dirty && g.members > 0) {
            g.dirty = false;
            g.field.Build(g.target, g.targetRef);
            ++fieldBuilds;
        }
    BuildGrid();
    for (size_t i = 0; i < agents.size(); ++i) {
        Agent& a = agents[i];
        if (!a.live) continue;
        const float touch = a.radius + largestRadius;
        const bool walking = a.group >= 0 && !a.holding && !a.paused;
        a.queryRange = walking || a.heldByContact ? a.radius * 8 : touch + CONTACT_GAP;
        if (a.holding && a.heldByContact) a.queryRange = touch + RELEASE_GAP;
        Gather(static_cast<int>(i), a.queryRange);
    }
    for (size_t i = 0; i < agents.size(); ++i)
        if (agents[i].live) Decide(static_cast<int>(i), dt);
    for (size_t i = 0; i < agents.size(); ++i)
        if (agents[i].live) Steer(static_cast<int>(i), dt);
    Resolve();
    for (Agent& a : agents) {
        if (!a.live) continue;
        const float dx = a.nextPosition.x - a.position.x, dz = a.nextPosition.z - a.position.z;
        const float band = a.holding || a.paused || a.group < 0 ? STANDING_DEAD_BAND : 1e-5f;
        if (dx * dx + dz * dz < band * band) continue;
        const float from[3] = {a.position.x, a.position.y, a.position.z};
        const float to[3] = {a.nextPosition.x, a.position.y, a.nextPosition.z};
        float result[3];
        dtPolyRef visited[MAX_VISITED];
        int visitedCount = 0;
        if (dtStatusFailed(query->moveAlongSurface(a.polygon, from, to, filter, result, visited,
                                                   &visitedCount, MAX_VISITED)))
            continue;
        if (visitedCount > 0) a.polygon = visited[visitedCount - 1];
        float height = result[1];
        if (dtStatusSucceed(query->getPolyHeight(a.polygon, result, &height))) result[1] = height;
        a.position = Vector3{result[0], result[1], result[2]};
    }
}

} // namespace platform
