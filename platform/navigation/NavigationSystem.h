#pragma once
// NavigationSystem: the engine's navigation (Detour behind it). One exists per Engine, made when it
// starts. It holds the mesh in use (installed by NavSurface::Build) and one crowd for every enabled
// NavAgent, and moves that crowd in the Navigation phase. The crowd grows as agents join (rebuilt
// with every agent kept), so none is ever dropped. Steady frames allocate nothing.
#include "platform/core/Engine.h"
#include "platform/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

class NavAgent;
class NavSurface;

class NavigationSystem final : public EngineSystem {
public:
    static constexpr BuiltInSystem BUILT_IN = BuiltInSystem::Navigation;

    NavigationSystem();
    ~NavigationSystem() override;
    NavigationSystem(const NavigationSystem&) = delete;
    NavigationSystem& operator=(const NavigationSystem&) = delete;

    static NavigationSystem* Find(); // the running engine's; none when no engine runs

    bool HasMesh() const;
    // The point of the mesh nearest to `position` within `maxDistance` (horizontally; a few metres up
    // and down). False when there is no mesh or nothing is near.
    bool SamplePosition(const Vector3& position, float maxDistance, Vector3& onMesh) const;

    // For tests and benches: the crowd's size and the work of its last update.
    struct Counts {
        size_t agents = 0;        // in the crowd now
        size_t crowdCapacity = 0; // agents the crowd holds before it must grow
        size_t crowdRebuilds = 0; // since the system began: growth and new meshes
        size_t avoiding = 0;      // last update: agents that sampled avoidance
        size_t holding = 0;       // last update: agents stopped for their destination
        size_t moveRequests = 0;  // since the system began: paths asked of the crowd
        size_t targetAdjusts = 0; // since the system began: targets slid without a new path
        size_t inHordes = 0;      // agents in the crowd now that move as a horde
        size_t fieldBuilds = 0;   // since the system began: hordes' distance fields built
    };
    const Counts& GetCounts() const;

    // Agents sent to one destination move as a horde once at least this many share it: one distance
    // field over the mesh instead of a path and a crowd slot each (see Horde). 0: never.
    void SetHordeSize(size_t agents);
    size_t HordeSize() const;

    void RunPhase(FramePhase phase, const Clock& clock) override;

private:
    friend class NavAgent;
    friend class NavSurface;
    // NavSurface: takes the Detour tile data (allocated with Detour's allocator) and replaces the mesh.
    bool InstallMesh(unsigned char* data, int size, const NavSurface& owner);
    void RemoveMeshOf(const NavSurface& owner);
    const NavSurface* MeshOwner() const;
    size_t PolygonCount() const;
    // NavAgent.
    void Add(NavAgent& agent);
    void Remove(NavAgent& agent);
    bool RequestDestination(NavAgent& agent, const Vector3& target);
    void ResetPath(NavAgent& agent);
    void Warp(NavAgent& agent, const Vector3& position);
    Vector3 VelocityOf(const NavAgent& agent) const;
    float RemainingDistanceOf(const NavAgent& agent) const;
    bool HasArrived(const NavAgent& agent) const;
    bool IsPlaced(const NavAgent& agent) const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

} // namespace platform
