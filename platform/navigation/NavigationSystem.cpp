#include "platform/navigation/NavigationSystem.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/SlotPool.h"
#include "platform/core/Transform.h"
#include "platform/math/Quaternion.h"
#include "platform/navigation/Horde.h"
#include "platform/navigation/NavAgent.h"
#include "platform/navigation/NavSurface.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr float DESTINATION_EPSILON = 0.01f; // m: a destination this close to the last is the same one
constexpr float ARRIVE_MIN = 0.05f;          // m: "at the destination" for a stopping distance of 0
constexpr float CONTACT_GAP = 0.25f;         // m between two bodies that counts as touching
// Avoidance keeps walkers a little off those who stopped, so one that hovers this near them without
// getting on stops as well.
constexpr float STALL_GAP = 0.6f;
constexpr float CONTACT_RELEASE_GAP = 1.5f; // m: a contact-held agent walks again past this gap
constexpr float STALL_SECONDS = 0.75f;      // s pressed against one stopped agent before stopping too
constexpr float STILL_SPEED = 0.05f;        // m/s: slower than this counts as standing
constexpr float SNAP_UP = 4;                // m looked up and down for the mesh under a point
constexpr float SNAP_ACROSS = 2;            // m looked sideways for the mesh near a point
constexpr float RECOVER_ACROSS = 10;        // m looked sideways for an agent placed off the mesh
constexpr int FIRST_CAPACITY = 32;
constexpr float MIN_CROWD_RADIUS = 0.5f;
constexpr int QUERY_NODES = 2048;
constexpr size_t HORDE_SIZE = 48; // below this a crowd costs little and steers best

Vector3 V(const float* p) {
    return {p[0], p[1], p[2]};
}
float Flat(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}
std::string Text(const Vector3& p) {
    return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}
float FlatLength(const float* v) {
    return std::sqrt(v[0] * v[0] + v[2] * v[2]);
}

} // namespace

struct NavigationSystem::Impl final : TransformWatcher {
    enum class State : uint8_t { Idle, Moving, Holding };

    struct Entry {
        NavAgent* agent = nullptr;
        int crowdIndex = -1;
        State state = State::Idle;
        bool heldByContact = false;
        bool paused = false; // isStopped took its target away
        bool moved = false;  // someone else moved the transform
        bool hasTarget = false;
        Vector3 target; // the destination as sent to the crowd (on the mesh)
        Vector3 asked;  // the destination as the agent asked for it, before it met the mesh
        dtPolyRef targetRef = 0;
        Vector3 holdPosition; // where it stopped (followed while it still brakes)
        Vector3 written;      // the position last written to the transform
        // What the crowd was last told, to notice changes of the agent's fields.
        float speed = -1, acceleration = -1, radius = -1, height = -1;
        NavAgent::Avoidance avoidance = NavAgent::Avoidance::None;
        bool avoiding = false;
        float queryRange = -1; // m, the neighbour query the crowd was last given
        float stalledFor = 0;  // s pressed against a stopped agent without getting past
        bool inHorde = false;  // placed into the horde rather than the crowd
        int hordeIndex = -1;
        Vector3 heading; // the facing last written (flat, unit); none yet when zero
        bool offMeshReported = false;
    };

    SlotPool<Entry> entries;
    std::vector<Handle> byCrowdIndex;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    int capacity = 0;
    float crowdRadius = 0;
    int placed = 0;
    const NavSurface* owner = nullptr;
    int watchBit = -1;
    bool writing = false;
    Counts counts;
    Horde horde;
    const dtNavMesh* hordeMesh = nullptr;
    size_t hordeSize = HORDE_SIZE;
    struct SharedTarget {
        Vector3 target;
        size_t agents = 0;
    };
    static constexpr size_t MAX_SHARED_TARGETS = 16;
    SharedTarget shared[MAX_SHARED_TARGETS];
    size_t sharedCount = 0;

    Impl() {
        if (Engine* engine = Engine::CurrentOrNull()) watchBit = engine->AddTransformWatcher(*this);
    }
    ~Impl() override {
        if (Engine* engine = Engine::CurrentOrNull()) engine->RemoveTransformWatcher(*this);
        FreeCrowd();
        FreeMesh(mesh, query);
    }

    static void FreeMesh(dtNavMesh*& m, dtNavMeshQuery*& q) {
        dtFreeNavMeshQuery(q);
        dtFreeNavMesh(m);
        q = nullptr;
        m = nullptr;
    }
    void FreeCrowd() {
        dtFreeCrowd(crowd);
        crowd = nullptr;
        placed = 0;
        horde.SetMesh(nullptr, nullptr, nullptr);
        hordeMesh = nullptr;
        entries.ForEach([](Handle, Entry& e) { e.crowdIndex = e.hordeIndex = -1; });
        std::fill(byCrowdIndex.begin(), byCrowdIndex.end(), Handle{});
    }

    void TransformMoved(Transform& transform) override {
        if (writing) return;
        if (NavAgent* agent = transform.GetSceneObject().GetComponent<NavAgent>())
            if (Entry* e = entries.Get(agent->handle)) e->moved = true;
    }

    dtCrowdAgent* AgentOf(const Entry& e) const {
        return crowd && e.crowdIndex >= 0 ? crowd->getEditableAgent(e.crowdIndex) : nullptr;
    }

    bool Snap(const Vector3& point, float across, dtPolyRef& ref, Vector3& onMesh) const {
        ref = 0;
        if (!query) return false;
        const float extents[3] = {across, SNAP_UP, across};
        const float p[3] = {point.x, point.y, point.z};
        float nearest[3];
        if (dtStatusFailed(query->findNearestPoly(p, extents, &filter, &ref, nearest)) || !ref) return false;
        onMesh = V(nearest);
        return true;
    }

    // How far the crowd looks for neighbours. A walker looks far enough to steer round them; one that
    // stands needs only those it touches, and one held by a contact those it could still be held by,
    // so a settled pile costs little.
    float QueryRangeOf(const Entry& e) const {
        const float radius = std::max(0.01f, e.agent->radius);
        if ((e.state == State::Moving && !e.paused) || e.heldByContact) return radius * 8;
        const float touch = radius + std::max(crowdRadius, radius);
        return e.state == State::Holding && e.heldByContact && !e.paused ? touch + CONTACT_RELEASE_GAP
                                                                         : touch + CONTACT_GAP;
    }

    dtCrowdAgentParams ParamsOf(Entry& e) const {
        const NavAgent& a = *e.agent;
        e.speed = a.speed;
        e.acceleration = a.acceleration;
        e.radius = a.radius;
        e.height = a.height;
        e.avoidance = a.avoidance;
        dtCrowdAgentParams p{};
        p.radius = std::max(0.01f, a.radius);
        p.height = std::max(0.01f, a.height);
        p.maxAcceleration = std::max(0.0f, a.acceleration);
        p.maxSpeed = std::max(0.0f, a.speed);
        e.queryRange = QueryRangeOf(e);
        p.collisionQueryRange = e.queryRange;
        p.pathOptimizationRange = p.radius * 30;
        p.separationWeight = 0;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        if (e.avoiding) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
        p.obstacleAvoidanceType = static_cast<unsigned char>(
            std::max(0, static_cast<int>(a.avoidance) - static_cast<int>(NavAgent::Avoidance::Low)));
        p.queryFilterType = 0;
        return p;
    }
    bool ParamsChanged(const Entry& e) const {
        const NavAgent& a = *e.agent;
        return a.speed != e.speed || a.acceleration != e.acceleration || a.radius != e.radius ||
               a.height != e.height || a.avoidance != e.avoidance;
    }

    // Puts the entry into the crowd at the mesh point nearest to `position`. Placed a little off the
    // mesh, an agent steps onto it; placed further off (but within RECOVER_ACROSS) it is moved to the
    // nearest point and that is reported, once. With no mesh that near it stays out and is tried again
    // each frame, so nothing waits for ever where no one can reach it.
    bool Place(Entry& e, const Vector3& position) {
        if (!crowd) return false;
        dtPolyRef ref;
        Vector3 onMesh;
        if (!Snap(position, SNAP_ACROSS, ref, onMesh)) {
            const bool found = Snap(position, RECOVER_ACROSS, ref, onMesh);
            if (!e.offMeshReported) {
                e.offMeshReported = true;
                if (found)
                    Log::Warning("NavAgent: placed off the navigation mesh at " + Text(position) +
                                     "; it goes to the nearest point of the mesh, " + Text(onMesh),
                                 e.agent);
                else
                    Log::Warning("NavAgent: no navigation mesh within " +
                                     std::to_string(int(RECOVER_ACROSS)) + " m of " + Text(position) +
                                     "; it is placed as soon as there is one",
                                 e.agent);
            }
            if (!found) return false;
        }
        if (e.inHorde) {
            e.hordeIndex = horde.Add(onMesh, ref);
            SyncHorde(e);
            ++placed;
            return true;
        }
        const dtCrowdAgentParams params = ParamsOf(e);
        const float p[3] = {onMesh.x, onMesh.y, onMesh.z};
        const int index = crowd->addAgent(p, &params);
        if (index < 0) return false; // full; Add grows the crowd first, so only a bug gets here
        e.crowdIndex = index;
        byCrowdIndex[static_cast<size_t>(index)] = e.agent->handle;
        ++placed;
        return true;
    }
    void Unplace(Entry& e) {
        if (e.hordeIndex >= 0) {
            horde.Remove(e.hordeIndex);
            e.hordeIndex = -1;
            --placed;
        }
        if (crowd && e.crowdIndex >= 0) {
            crowd->removeAgent(e.crowdIndex);
            byCrowdIndex[static_cast<size_t>(e.crowdIndex)] = {};
            --placed;
        }
        e.crowdIndex = -1;
    }

    static void ConfigureAvoidance(dtCrowd& c) {
        // Adaptive sampling at four efforts: divisions, rings, depth.
        const unsigned char shapes[4][3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
        for (int i = 0; i < 4; ++i) {
            dtObstacleAvoidanceParams params;
            std::memcpy(&params, c.getObstacleAvoidanceParams(0), sizeof(params));
            params.velBias = 0.5f;
            params.horizTime = 1.2f; // s looked ahead: longer makes walkers hover off a standing crowd
            params.adaptiveDivs = shapes[i][0];
            params.adaptiveRings = shapes[i][1];
            params.adaptiveDepth = shapes[i][2];
            c.setObstacleAvoidanceParams(i, &params);
        }
    }

    // A new crowd on the mesh in use with every agent in it, where the old crowd had it (or where its
    // transform is), with its velocity, its target and its hold.
    void RebuildCrowd(int newCapacity, float newRadius) {
        dtCrowd* old = crowd;
        crowd = nullptr;
        if (!mesh) {
            dtFreeCrowd(old);
            placed = 0;
            entries.ForEach([](Handle, Entry& e) { e.crowdIndex = -1; });
            return;
        }
        dtCrowd* next = dtAllocCrowd();
        if (!next || !next->init(newCapacity, newRadius, mesh)) {
            Log::Error("Navigation: the crowd for " + std::to_string(newCapacity) +
                       " agents could not be made");
            dtFreeCrowd(next);
            crowd = old;
            return;
        }
        ConfigureAvoidance(*next);
        if (hordeMesh != mesh) { // the horde's polygons are gone with the old mesh: placed again below
            horde.SetMesh(mesh, query, &filter);
            hordeMesh = mesh;
            entries.ForEach([](Handle, Entry& e) { e.hordeIndex = -1; });
        }
        crowd = next;
        capacity = newCapacity;
        crowdRadius = newRadius;
        placed = 0;
        byCrowdIndex.assign(static_cast<size_t>(newCapacity), Handle{});
        ++counts.crowdRebuilds;
        entries.ForEach([&](Handle, Entry& e) {
            if (e.hordeIndex >= 0) { // the crowd grew under a horde that keeps its places
                ++placed;
                return;
            }
            const dtCrowdAgent* before = old && e.crowdIndex >= 0 ? old->getAgent(e.crowdIndex) : nullptr;
            const Vector3 position = before ? V(before->npos) : e.agent->GetTransform().Position();
            e.crowdIndex = -1;
            if (!Place(e, position)) return;
            if (dtCrowdAgent* now = AgentOf(e)) {
                if (before) std::memcpy(now->vel, before->vel, sizeof(now->vel));
                if (e.state == State::Holding) e.holdPosition = V(now->npos);
            }
            if (e.hasTarget) {
                Vector3 onMesh;
                if (!Snap(e.target, SNAP_ACROSS, e.targetRef, onMesh)) {
                    Log::Warning("NavAgent: its destination is off the new mesh; the path is dropped",
                                 e.agent);
                    e.hasTarget = false;
                    e.agent->hasDestination = false;
                    e.state = State::Idle;
                    return;
                }
                e.target = onMesh;
                if (e.hordeIndex >= 0 || (e.state == State::Moving && !e.paused)) Request(e);
            }
        });
        dtFreeCrowd(old);
    }

    void Request(Entry& e) {
        if (e.hordeIndex >= 0) {
            horde.Walk(e.hordeIndex, e.target, e.targetRef);
            ++counts.moveRequests;
            e.state = State::Moving;
            e.heldByContact = false;
            return;
        }
        if (e.crowdIndex < 0) return;
        const float p[3] = {e.target.x, e.target.y, e.target.z};
        crowd->requestMoveTarget(e.crowdIndex, e.targetRef, p);
        ++counts.moveRequests;
        e.state = State::Moving;
        e.heldByContact = false;
    }

    void Hold(Entry& e, const dtCrowdAgent& ag, bool byContact) {
        crowd->resetMoveTarget(e.crowdIndex);
        e.state = State::Holding;
        e.heldByContact = byContact;
        e.holdPosition = V(ag.npos);
    }

    // Stopped agents for nearly the same destination that `e` touches (or will, once it brakes) on its
    // way to it: nearer to the goal and in front rather than beside. `settled` tells whether one of
    // them stopped at the destination itself rather than against others.
    // `beside` counts those within `besideGap` that stand nearer to the goal in any direction.
    int StoppedAhead(const Entry& e, const dtCrowdAgent& ag, float gapAllowed, float besideGap, bool& settled,
                     int& beside) const {
        settled = false;
        beside = 0;
        const Vector3 position = V(ag.npos);
        const float ownToGoal = Flat(position, e.target);
        if (ownToGoal < 1e-4f) return 0;
        const float goalX = (e.target.x - position.x) / ownToGoal,
                    goalZ = (e.target.z - position.z) / ownToGoal;
        int count = 0;
        for (int j = 0; j < ag.nneis; ++j) {
            const Entry* other = entries.Get(byCrowdIndex[static_cast<size_t>(ag.neis[j].idx)]);
            if (!other || other->state != State::Holding || !other->hasTarget) continue;
            const dtCrowdAgent* nb = crowd->getAgent(other->crowdIndex);
            const float reach = ag.params.radius + nb->params.radius;
            if (Flat(other->target, e.target) > reach) continue;
            const Vector3 otherPosition = V(nb->npos);
            if (Flat(otherPosition, e.target) >= ownToGoal) continue;
            const float distance = Flat(position, otherPosition);
            if (distance < 1e-4f) continue;
            const float dirX = (otherPosition.x - position.x) / distance,
                        dirZ = (otherPosition.z - position.z) / distance;
            const float closing = ag.vel[0] * dirX + ag.vel[2] * dirZ;
            const float brake = closing > 0 && ag.params.maxAcceleration > 0
                                    ? closing * closing / (2 * ag.params.maxAcceleration)
                                    : 0;
            const float gap = distance - reach - brake;
            if (gap <= besideGap) ++beside;
            if (gap > gapAllowed || dirX * goalX + dirZ * goalZ < 0.3f) continue; // beside: slide round
            ++count;
            settled |= !other->heldByContact;
        }
        return count;
    }

    // Whether any neighbour is one this agent must give way to.
    bool MeetsPeerOrBetter(const dtCrowdAgent& ag, int priority) const {
        for (int j = 0; j < ag.nneis; ++j) {
            const Entry* other = entries.Get(byCrowdIndex[static_cast<size_t>(ag.neis[j].idx)]);
            if (other && other->agent->avoidancePriority <= priority) return true;
        }
        return false;
    }

    float Remaining(const Entry& e, const dtCrowdAgent& ag) const {
        if (e.state != State::Moving) return 0;
        if (ag.targetState != DT_CROWDAGENT_TARGET_VALID) return Flat(V(ag.npos), e.target);
        float distance = 0;
        Vector3 previous = V(ag.npos);
        for (int i = 0; i < ag.ncorners; ++i) {
            const Vector3 corner = V(&ag.cornerVerts[i * 3]);
            distance += Flat(previous, corner);
            previous = corner;
        }
        if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
            distance += Flat(previous, V(ag.corridor.getTarget()));
        return distance;
    }

    // Before the crowd moves: follow the agents' fields and moves, stop arrivals, and choose who samples.
    void Prepare(float dt) {
        counts.avoiding = 0;
        counts.holding = 0;
        entries.ForEach([&](Handle, Entry& e) {
            NavAgent& a = *e.agent;
            if (e.moved) {
                e.moved = false;
                const Vector3 now = a.GetTransform().Position();
                if ((now - e.written).SqrMagnitude() > 1e-8f) Teleport(e, now);
            }
            if (e.hordeIndex >= 0) {
                SyncHorde(e);
                const Horde::Agent& h = horde[e.hordeIndex];
                counts.avoiding += h.avoiding ? 1 : 0;
                counts.holding += h.holding && h.HasTarget() ? 1 : 0;
                return;
            }
            dtCrowdAgent* ag = AgentOf(e);
            if (!ag) {
                // Left out for want of a mesh near it: tried again every frame.
                if (e.crowdIndex < 0 && Place(e, e.written) && e.hasTarget && !e.paused) Request(e);
                return;
            }
            bool paramsDirty = ParamsChanged(e);
            if (a.isStopped != e.paused) {
                e.paused = a.isStopped;
                if (e.paused) {
                    if (e.state == State::Moving) crowd->resetMoveTarget(e.crowdIndex);
                } else if (e.hasTarget && e.state == State::Moving) {
                    Request(e);
                }
            }
            const Vector3 position = V(ag->npos);
            const float speedNow = FlatLength(ag->vel);
            if (!e.paused && e.hasTarget) {
                if (e.state == State::Moving && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
                    const float brake = ag->params.maxAcceleration > 0
                                            ? speedNow * speedNow / (2 * ag->params.maxAcceleration)
                                            : 0;
                    if (Remaining(e, *ag) <= std::max(a.stoppingDistance, ARRIVE_MIN) + brake)
                        Hold(e, *ag, false);
                    else {
                        // Against the ones already stopped: rest on two (a packed pile), on one that
                        // stands at the destination itself, or on one after failing to get past it.
                        bool settled = false;
                        int beside = 0;
                        const int ahead = StoppedAhead(e, *ag, CONTACT_GAP, STALL_GAP, settled, beside);
                        const bool stalled = speedNow < 0.5f * ag->params.maxSpeed;
                        e.stalledFor = beside > 0 && stalled ? e.stalledFor + dt : 0;
                        if (ahead >= 2 || (ahead == 1 && settled) || e.stalledFor > STALL_SECONDS)
                            Hold(e, *ag, true);
                    }
                } else if (e.state == State::Holding) {
                    bool settled = false;
                    int beside = 0;
                    if (speedNow > STILL_SPEED) e.holdPosition = position; // still braking
                    const float pushed = Flat(position, e.holdPosition);
                    if (pushed > std::max(0.2f, ag->params.radius * 0.6f) ||
                        (e.heldByContact &&
                         (StoppedAhead(e, *ag, 0, CONTACT_RELEASE_GAP, settled, beside), beside == 0)))
                        Request(e);
                }
            }
            const bool wantAvoid = a.avoidance != NavAgent::Avoidance::None && !e.paused &&
                                   e.state == State::Moving && MeetsPeerOrBetter(*ag, a.avoidancePriority);
            if (wantAvoid != e.avoiding) {
                e.avoiding = wantAvoid;
                paramsDirty = true;
            }
            paramsDirty |= QueryRangeOf(e) != e.queryRange;
            if (paramsDirty) {
                if (a.radius > crowdRadius) {
                    // Rare: the crowd's grid is sized for its largest agent.
                    RebuildCrowd(capacity, a.radius);
                    return;
                }
                const dtCrowdAgentParams params = ParamsOf(e);
                crowd->updateAgentParameters(e.crowdIndex, &params);
            }
            counts.avoiding += e.avoiding ? 1 : 0;
            counts.holding += e.state == State::Holding ? 1 : 0;
        });
    }

    void Teleport(Entry& e, const Vector3& position) {
        Unplace(e);
        e.written = position;
        if (!Place(e, position)) return;
        if (e.hasTarget && (!e.paused || e.hordeIndex >= 0)) Request(e);
    }

    // The agent's fields, as the horde reads them.
    void SyncHorde(Entry& e) {
        const NavAgent& a = *e.agent;
        Horde::Agent& h = horde[e.hordeIndex];
        h.radius = std::max(0.01f, a.radius);
        h.speed = std::max(0.0f, a.speed);
        h.acceleration = std::max(0.0f, a.acceleration);
        h.stoppingDistance = a.stoppingDistance;
        h.priority = a.avoidancePriority;
        h.avoidance = static_cast<uint8_t>(a.avoidance);
        h.paused = e.paused = a.isStopped;
    }

    // Agents join the horde of their destination once enough share it, and leave it when few are
    // left (half as many, so a horde thinned by deaths does not flicker in and out).
    void SortIntoHordes() {
        if (hordeSize == 0 && horde.Count() == 0) return;
        sharedCount = 0;
        auto find = [&](const Vector3& target) -> SharedTarget* {
            for (size_t i = 0; i < sharedCount; ++i)
                if ((shared[i].target - target).SqrMagnitude() <= DESTINATION_EPSILON * DESTINATION_EPSILON)
                    return &shared[i];
            return nullptr;
        };
        entries.ForEach([&](Handle, Entry& e) {
            if (!e.hasTarget || (e.crowdIndex < 0 && e.hordeIndex < 0)) return;
            if (SharedTarget* t = find(e.target))
                ++t->agents;
            else if (sharedCount < MAX_SHARED_TARGETS)
                shared[sharedCount++] = {e.target, 1};
        });
        entries.ForEach([&](Handle, Entry& e) {
            if (e.crowdIndex < 0 && e.hordeIndex < 0) return;
            const SharedTarget* t = e.hasTarget ? find(e.target) : nullptr;
            const size_t need = e.hordeIndex >= 0 ? (hordeSize + 1) / 2 : hordeSize;
            const bool want = hordeSize > 0 && t && t->agents >= need;
            if (want != (e.hordeIndex >= 0)) Switch(e, want);
        });
    }
    // Where the agent is and how it moves, from the horde or the crowd; false when it is in neither.
    bool Motion(const Entry& e, Vector3& position, Vector3& velocity) const {
        if (e.hordeIndex >= 0) {
            position = horde[e.hordeIndex].position;
            velocity = horde[e.hordeIndex].velocity;
            return true;
        }
        const dtCrowdAgent* ag = AgentOf(e);
        if (!ag) return false;
        position = V(ag->npos);
        velocity = V(ag->vel);
        return true;
    }
    void Switch(Entry& e, bool toHorde) {
        Vector3 position, velocity;
        Motion(e, position, velocity);
        Unplace(e);
        e.inHorde = toHorde;
        if (!Place(e, position)) return;
        if (e.hordeIndex >= 0)
            horde[e.hordeIndex].velocity = velocity;
        else if (dtCrowdAgent* ag = AgentOf(e))
            ag->vel[0] = velocity.x, ag->vel[1] = velocity.y, ag->vel[2] = velocity.z;
        if (e.hasTarget && (!e.paused || e.hordeIndex >= 0)) Request(e);
    }

    // After the crowd moved: each agent's transform follows it.
    void WriteTransforms() {
        writing = true;
        entries.ForEach([&](Handle, Entry& e) {
            Vector3 position, velocity;
            if (!Motion(e, position, velocity)) return;
            if ((position - e.written).SqrMagnitude() <= 1e-12f) return;
            Transform& transform = e.agent->GetTransform();
            const float flatSpeed = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
            const Vector3 heading = Vector3{velocity.x, 0, velocity.z} * (1 / std::max(flatSpeed, 1e-6f));
            // A turn of under a degree is not worth a new rotation.
            if (e.agent->updateRotation && flatSpeed > 0.1f && Vector3::Dot(heading, e.heading) < 0.99985f) {
                transform.SetPositionAndRotation(position, Quaternion::LookRotation(heading));
                e.heading = heading;
            } else
                transform.SetPosition(position);
            e.written = position;
            (void)transform.Position(); // reading re-arms the watch, so a move by anyone else is heard
        });
        writing = false;
    }
};

const BuiltInSystemMaker navigationMaker(BuiltInSystem::Navigation, [] {
    auto system = std::make_unique<NavigationSystem>();
    Engine::Current().RegisterPhase(*system, FramePhase::Navigation);
    return std::unique_ptr<EngineSystem>(std::move(system));
});

NavigationSystem::NavigationSystem() : impl(std::make_unique<Impl>()) {}
NavigationSystem::~NavigationSystem() = default;

NavigationSystem* NavigationSystem::Find() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->BuiltIn<NavigationSystem>() : nullptr;
}

bool NavigationSystem::HasMesh() const {
    return impl->mesh != nullptr;
}

bool NavigationSystem::SamplePosition(const Vector3& position, float maxDistance, Vector3& onMesh) const {
    dtPolyRef ref;
    Vector3 found;
    if (!impl->Snap(position, std::max(0.0f, maxDistance), ref, found)) return false;
    if (Flat(found, position) > maxDistance) return false;
    onMesh = found;
    return true;
}

const NavigationSystem::Counts& NavigationSystem::GetCounts() const {
    impl->counts.agents = static_cast<size_t>(impl->placed);
    impl->counts.inHordes = impl->horde.Count();
    impl->counts.fieldBuilds = impl->horde.FieldBuilds();
    impl->counts.crowdCapacity = static_cast<size_t>(impl->capacity);
    return impl->counts;
}

bool NavigationSystem::InstallMesh(unsigned char* data, int size, const NavSurface& owner) {
    dtNavMesh* mesh = dtAllocNavMesh();
    if (!mesh || dtStatusFailed(mesh->init(data, size, DT_TILE_FREE_DATA))) {
        dtFree(data); // a mesh owns the data only once its tile is in, and a failed init adds none
        dtFreeNavMesh(mesh);
        Log::Error("NavSurface.Build: Detour refused the navigation data; the previous mesh stays", &owner);
        return false;
    }
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    if (!query || dtStatusFailed(query->init(mesh, QUERY_NODES))) {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        Log::Error("NavSurface.Build: the mesh query could not be made; the previous mesh stays", &owner);
        return false;
    }
    dtNavMesh* oldMesh = impl->mesh;
    dtNavMeshQuery* oldQuery = impl->query;
    impl->mesh = mesh;
    impl->query = query;
    impl->owner = &owner;
    // The old crowd still walks the old mesh, so agents are read from it before it goes.
    impl->RebuildCrowd(std::max(impl->capacity, FIRST_CAPACITY),
                       std::max(impl->crowdRadius, MIN_CROWD_RADIUS));
    Impl::FreeMesh(oldMesh, oldQuery);
    return true;
}

void NavigationSystem::RemoveMeshOf(const NavSurface& owner) {
    if (impl->owner != &owner) return;
    impl->FreeCrowd();
    Impl::FreeMesh(impl->mesh, impl->query);
    impl->owner = nullptr;
}

const NavSurface* NavigationSystem::MeshOwner() const {
    return impl->owner;
}

size_t NavigationSystem::PolygonCount() const {
    if (!impl->mesh) return 0;
    const dtNavMesh& mesh = *impl->mesh;
    size_t count = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = mesh.getTile(i); tile && tile->header)
            count += static_cast<size_t>(tile->header->polyCount);
    return count;
}

void NavigationSystem::SetHordeSize(size_t agents) {
    impl->hordeSize = agents;
}

size_t NavigationSystem::HordeSize() const {
    return impl->hordeSize;
}

void NavigationSystem::Add(NavAgent& agent) {
    if (impl->entries.Get(agent.handle)) return;
    Impl::Entry entry;
    entry.agent = &agent;
    entry.written = agent.GetTransform().Position();
    agent.handle = impl->entries.Add(entry);
    Impl::Entry& e = *impl->entries.Get(agent.handle);
    agent.GetTransform().Watch(impl->watchBit);
    if (!impl->crowd) return; // placed when a mesh is built
    if (impl->placed >= impl->capacity || agent.radius > impl->crowdRadius)
        impl->RebuildCrowd(impl->placed >= impl->capacity ? impl->capacity * 2 : impl->capacity,
                           std::max(impl->crowdRadius, agent.radius));
    if (e.crowdIndex < 0) impl->Place(e, e.written);
    if (agent.hasDestination && e.crowdIndex >= 0) RequestDestination(agent, agent.destination);
}

void NavigationSystem::Remove(NavAgent& agent) {
    Impl::Entry* e = impl->entries.Get(agent.handle);
    if (!e) {
        agent.handle = {};
        return;
    }
    impl->Unplace(*e);
    agent.GetTransform().Watch(impl->watchBit, false);
    impl->entries.Remove(agent.handle);
    agent.handle = {};
}

bool NavigationSystem::RequestDestination(NavAgent& agent, const Vector3& target) {
    // A chaser asks for the same point every frame; that costs no mesh lookup.
    Impl::Entry* known = impl->entries.Get(agent.handle);
    if (known && known->hasTarget &&
        (target - known->asked).SqrMagnitude() <= DESTINATION_EPSILON * DESTINATION_EPSILON)
        return true;
    dtPolyRef ref;
    Vector3 onMesh;
    if (!impl->Snap(target, SNAP_ACROSS, ref, onMesh)) {
        Log::Warning("NavAgent.SetDestination: no navigation mesh near the destination", &agent);
        return false;
    }
    agent.destination = onMesh;
    agent.hasDestination = true;
    Impl::Entry* e = impl->entries.Get(agent.handle);
    if (!e) return true; // it walks there once it is enabled
    e->asked = target;
    if (e->hasTarget && (onMesh - e->target).SqrMagnitude() <= DESTINATION_EPSILON * DESTINATION_EPSILON)
        return true;
    e->hasTarget = true;
    e->target = onMesh;
    e->targetRef = ref;
    if (e->hordeIndex >= 0 || (e->crowdIndex >= 0 && !e->paused))
        impl->Request(*e);
    else
        e->state = Impl::State::Moving;
    return true;
}

void NavigationSystem::ResetPath(NavAgent& agent) {
    Impl::Entry* e = impl->entries.Get(agent.handle);
    if (!e) return;
    e->hasTarget = false;
    e->state = Impl::State::Idle;
    e->heldByContact = false;
    if (e->hordeIndex >= 0) impl->horde.Forget(e->hordeIndex);
    if (e->crowdIndex >= 0) impl->crowd->resetMoveTarget(e->crowdIndex);
}

void NavigationSystem::Warp(NavAgent& agent, const Vector3& position) {
    Impl::Entry* e = impl->entries.Get(agent.handle);
    if (!e) return;
    impl->Teleport(*e, position);
    const dtCrowdAgent* ag = impl->AgentOf(*e);
    if (ag || e->hordeIndex >= 0) {
        const Vector3 placed = ag ? V(ag->npos) : impl->horde[e->hordeIndex].position;
        impl->writing = true;
        agent.GetTransform().SetPosition(placed);
        e->written = placed;
        (void)agent.GetTransform().Position();
        impl->writing = false;
    }
}

Vector3 NavigationSystem::VelocityOf(const NavAgent& agent) const {
    const Impl::Entry* e = impl->entries.Get(agent.handle);
    if (e && e->hordeIndex >= 0) return impl->horde[e->hordeIndex].velocity;
    const dtCrowdAgent* ag = e ? impl->AgentOf(*e) : nullptr;
    return ag ? V(ag->vel) : Vector3{};
}

float NavigationSystem::RemainingDistanceOf(const NavAgent& agent) const {
    const Impl::Entry* e = impl->entries.Get(agent.handle);
    if (e && e->hordeIndex >= 0) return e->hasTarget ? impl->horde[e->hordeIndex].remaining : 0;
    const dtCrowdAgent* ag = e ? impl->AgentOf(*e) : nullptr;
    return ag && e->hasTarget ? impl->Remaining(*e, *ag) : 0;
}

bool NavigationSystem::HasArrived(const NavAgent& agent) const {
    const Impl::Entry* e = impl->entries.Get(agent.handle);
    if (e && e->hordeIndex >= 0) return e->hasTarget && impl->horde[e->hordeIndex].holding;
    return e && e->hasTarget && e->state == Impl::State::Holding;
}

bool NavigationSystem::IsPlaced(const NavAgent& agent) const {
    const Impl::Entry* e = impl->entries.Get(agent.handle);
    return e && (e->crowdIndex >= 0 || e->hordeIndex >= 0) && impl->crowd;
}

void NavigationSystem::RunPhase(FramePhase phase, const Clock& clock) {
    if (phase != FramePhase::Navigation || !impl->crowd) return;
    impl->SortIntoHordes();
    impl->Prepare(clock.deltaTime);
    if (clock.deltaTime > 0) {
        impl->crowd->update(clock.deltaTime, nullptr);
        impl->horde.Step(clock.deltaTime);
    }
    impl->WriteTransforms();
}

} // namespace platform
