#pragma once
// NavSurface: builds the navigation mesh that every NavAgent walks on. Build() reads every active
// NavMeshSource on this object and under it whose object is on a layer of `layerMask`, in world space,
// and builds the mesh at once (a single tile over the geometry's bounds). Building again replaces the
// mesh; agents stay where they are and are placed onto the new one. A build that fails (no geometry,
// nothing walkable, a builder error) is reported and the previous mesh stays in use.
// One mesh is in use at a time: the one the last successful Build() made. Disabling or destroying the
// surface that made it takes it away (agents then hold still until a mesh is built again).
// Units: metres and degrees.
#include "platform/core/Behaviour.h"
#include "platform/math/Vector3.h"

#include <cstddef>

namespace platform {

class NavSurface : public Behaviour {
public:
    NavSurface() = default;
    NavSurface(const NavSurface& other); // the settings; the copy has no mesh until it builds

    int layerMask = ~0;       // bit n: sources on layer n take part
    float agentRadius = 0.5f; // m: walls and drops are kept this far from the walkable area
    float agentHeight = 2;    // m: the clearance an agent needs under anything above
    float maxClimb = 0.4f;    // m: the highest step an agent walks up
    float maxSlope = 45;      // degrees from level: steeper faces are not walked on
    float cellSize = 0.2f;    // m: horizontal voxel size; smaller is finer and slower
    float cellHeight = 0.1f;  // m: vertical voxel size
    float minRegionArea = 2;  // m²: walkable islands smaller than this are dropped

    bool Build();                // true when the new mesh is in use
    bool IsBuilt() const;        // this surface's mesh is the one in use
    size_t PolygonCount() const; // of the mesh in use when it is this surface's; 0 otherwise
    float LastBuildMilliseconds() const { return buildMilliseconds; }

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    float buildMilliseconds = 0;
};

} // namespace platform
