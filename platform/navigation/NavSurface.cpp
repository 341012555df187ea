/*
 * Turns the meshes below a surface into Detour navigation data and hands it to the
 * NavigationSystem. Build() checks the settings, Gather() walks the hierarchy and AddSource()
 * appends world-space triangles marked walkable or not; BuildTile() then runs them through Recast.
 * The mesh in use is touched only at the end, by InstallMesh(), so a failure in an earlier stage
 * leaves it alone. The system remembers which surface owns the mesh, and the queries and
 * OnDisable() go by that.
 */
#include "platform/navigation/NavSurface.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/geometry/Mesh.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavigationSystem.h"

#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace platform {
namespace {

// Keeps the builder's last error so a failed build can say why.
class BuildContext final : public rcContext {
public:
    // Starts with logging and timers off, then turns on logging alone; without it doLog would not
    // be called.
    BuildContext() : rcContext(false) { enableLog(true); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* message, const int length) override {
        // A later error replaces an earlier one. The clamp keeps a negative length from becoming a
        // huge size_t.
        if (category == RC_LOG_ERROR) lastError.assign(message, static_cast<size_t>(std::max(length, 0)));
    }
};

// Triangles of all sources in one list: three entries in `triangles` and one in `areas` per face,
// which must stay in step because Recast reads them in parallel.
struct Geometry {
    std::vector<float> vertices; // x, y, z in world space
    std::vector<int> triangles;
    std::vector<unsigned char> areas;
    int walkableTriangles = 0;
};

void AddSource(const NavMeshSource& source, float minUpNormal, Geometry& geometry) {
    const Mesh& mesh = *source.mesh;
    const Matrix4x4& toWorld = source.GetTransform().LocalToWorldMatrix();
    // Taken before this mesh's vertices go in: with 24 floats already held, base is 8 and the
    // mesh's index 2 becomes 10.
    const int base = static_cast<int>(geometry.vertices.size() / 3);
    for (const Vector3& v : mesh.vertices) {
        const Vector3 w = toWorld.MultiplyPoint3x4(v);
        geometry.vertices.insert(geometry.vertices.end(), {w.x, w.y, w.z});
    }
    // Drops an incomplete last triangle: 10 indices give 9.
    const size_t count = mesh.indices.size() / 3 * 3;
    for (size_t i = 0; i < count; i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // The whole face is skipped before anything is appended, so `triangles` and `areas` keep
        // matching.
        if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size()) continue;
        geometry.triangles.insert(
            geometry.triangles.end(),
            {base + static_cast<int>(a), base + static_cast<int>(b), base + static_cast<int>(c)});
        // Faces wind so that this cross product points out of the surface (see Mesh.h); a mirrored
        // object flips it, so the world-space corners decide.
        const float* va = &geometry.vertices[static_cast<size_t>(base + static_cast<int>(a)) * 3];
        const float* vb = &geometry.vertices[static_cast<size_t>(base + static_cast<int>(b)) * 3];
        const float* vc = &geometry.vertices[static_cast<size_t>(base + static_cast<int>(c)) * 3];
        const Vector3 normal = Vector3::Cross(Vector3{vb[0] - va[0], vb[1] - va[1], vb[2] - va[2]},
                                              Vector3{vc[0] - va[0], vc[1] - va[1], vc[2] - va[2]});
        const float length = normal.Magnitude();
        // The length test keeps a degenerate face from dividing by zero. At maxSlope 45 the limit
        // is about 0.707, so a 30 degree slope (0.866) passes; a face pointing down has a negative
        // y and fails.
        const bool flat = length > 1e-12f && normal.y / length >= minUpNormal;
        const bool walk = source.walkable && flat;
        // Faces that are not walkable are kept too: they still fill voxels and so block what is
        // beneath or beside them.
        geometry.areas.push_back(walk ? RC_WALKABLE_AREA : RC_NULL_AREA);
        geometry.walkableTriangles += walk ? 1 : 0;
    }
}

// Visits the hierarchy depth first. An inactive object ends its whole branch, while one on a layer
// outside the mask is only passed over and its children are still visited.
void Gather(const Transform& transform, int layerMask, float minUpNormal, Geometry& geometry) {
    const SceneObject& object = transform.GetSceneObject();
    if (!object.ActiveInHierarchy()) return;
    if (layerMask & (1 << object.Layer())) {
        std::vector<NavMeshSource*> sources;
        object.GetComponents(sources);
        for (const NavMeshSource* source : sources)
            if (source->mesh && !source->mesh->vertices.empty()) AddSource(*source, minUpNormal, geometry);
    }
    for (size_t i = 0; i < transform.ChildCount(); ++i)
        Gather(*transform.GetChild(i), layerMask, minUpNormal, geometry);
}

// Recast: voxels, walkable spans, regions, contours, polygons, detail; then Detour's tile data.
bool BuildTile(const Geometry& geometry, const NavSurface& settings, unsigned char*& data, int& size,
               std::string& error) {
    BuildContext context;
    rcConfig config{};
    config.cs = settings.cellSize;
    config.ch = settings.cellHeight;
    config.walkableSlopeAngle = settings.maxSlope;
    // Recast counts in cells. Clearance rounds up (1.85 m at 0.1 is 19 cells), with 3 as the least
    // Recast accepts; climb rounds down (0.45 m is 4 cells), so neither grants more than was
    // asked.
    config.walkableHeight = std::max(3, static_cast<int>(std::ceil(settings.agentHeight / config.ch)));
    config.walkableClimb = std::max(0, static_cast<int>(std::floor(settings.maxClimb / config.ch)));
    // Rounds up: 0.5 m at 0.2 is 2.5 cells, so 3. The 0.01 keeps a quotient a hair above a whole
    // number from costing an extra cell.
    config.walkableRadius =
        std::max(0, static_cast<int>(std::ceil(settings.agentRadius / config.cs - 0.01f)));
    config.maxEdgeLen = static_cast<int>(12 / config.cs);
    config.maxSimplificationError = 1.3f;
    // Square metres to cells: 2 m² at a cell size of 0.5 is 2 / 0.25 = 8 cells.
    config.minRegionArea = static_cast<int>(settings.minRegionArea / (config.cs * config.cs));
    config.mergeRegionArea = static_cast<int>(20 / (config.cs * config.cs));
    // Detour's own limit per polygon; dtCreateNavMeshData refuses more.
    config.maxVertsPerPoly = 6;
    // Unlike the lengths above, the two detail values are in world units.
    config.detailSampleDist = 6 * config.cs;
    config.detailSampleMaxError = config.ch;
    const int vertexCount = static_cast<int>(geometry.vertices.size() / 3);
    const int triangleCount = static_cast<int>(geometry.triangles.size() / 3);
    rcCalcBounds(geometry.vertices.data(), vertexCount, config.bmin, config.bmax);
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    // The grid size is rounded to whole cells, so geometry thinner than half a cell along x or z
    // ends up with 0.
    if (config.width <= 0 || config.height <= 0) {
        error = "the geometry has no horizontal extent";
        return false;
    }
    // Widened first, since the product could overflow an int. The limit is on the total, so 8192 x
    // 2048 still passes and 5000 x 4000 does not.
    if (static_cast<long long>(config.width) * config.height > 4096LL * 4096LL) {
        error = "the geometry spans " + std::to_string(config.width) + " x " + std::to_string(config.height) +
                " cells; raise cellSize";
        return false;
    }

    // Frees the Recast objects on every return below, early or late.
    struct Owned {
        rcHeightfield* solid = rcAllocHeightfield();
        rcCompactHeightfield* compact = rcAllocCompactHeightfield();
        rcContourSet* contours = rcAllocContourSet();
        rcPolyMesh* polys = rcAllocPolyMesh();
        rcPolyMeshDetail* detail = rcAllocPolyMeshDetail();
        ~Owned() {
            rcFreeHeightField(solid);
            rcFreeCompactHeightfield(compact);
            rcFreeContourSet(contours);
            rcFreePolyMesh(polys);
            rcFreePolyMeshDetail(detail);
        }
    } owned;
    // Returns false so that a failing step can report and leave in one statement.
    auto fail = [&](const char* step) {
        error = std::string(step) + (context.lastError.empty() ? "" : ": " + context.lastError);
        return false;
    };
    if (!rcCreateHeightfield(&context, *owned.solid, config.width, config.height, config.bmin, config.bmax,
                             config.cs, config.ch))
        return fail("the voxel field could not be made");
    if (!rcRasterizeTriangles(&context, geometry.vertices.data(), vertexCount, geometry.triangles.data(),
                              geometry.areas.data(), triangleCount, *owned.solid, config.walkableClimb))
        return fail("the triangles could not be voxelised");
    // The order matters: this opens low steps within walkableClimb of a walkable span, and the
    // next two filters can still close those that lie on a ledge or lack headroom.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, *owned.solid);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, *owned.solid);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, *owned.solid);
    if (!rcBuildCompactHeightfield(&context, config.walkableHeight, config.walkableClimb, *owned.solid,
                                   *owned.compact))
        return fail("the walkable spans could not be compacted");
    // Shrinks the area by the agent's radius, so that paths can treat the agent as a point. It
    // must come before the regions are formed.
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *owned.compact))
        return fail("the walkable area could not be eroded");
    // rcBuildRegions reads these distances. Its border size of 0 fits a single tile, which has no
    // neighbours to join.
    if (!rcBuildDistanceField(&context, *owned.compact)) return fail("the distance field could not be built");
    if (!rcBuildRegions(&context, *owned.compact, 0, config.minRegionArea, config.mergeRegionArea))
        return fail("the regions could not be built");
    if (!rcBuildContours(&context, *owned.compact, config.maxSimplificationError, config.maxEdgeLen,
                         *owned.contours))
        return fail("the contours could not be built");
    if (!rcBuildPolyMesh(&context, *owned.contours, config.maxVertsPerPoly, *owned.polys))
        return fail("the polygons could not be built");
    if (!rcBuildPolyMeshDetail(&context, *owned.polys, *owned.compact, config.detailSampleDist,
                               config.detailSampleMaxError, *owned.detail))
        return fail("the detail mesh could not be built");
    rcPolyMesh& polys = *owned.polys;
    // Recast reports success even with nothing left, for example when erosion consumes a narrow
    // ledge.
    if (polys.npolys == 0) {
        error = "no walkable area is left once the agent's radius and height are taken off";
        return false;
    }
    // Detour's vertex indices are 16 bits wide and 0xffff is reserved.
    if (polys.nverts >= 0xffff) {
        error = "the mesh has too many vertices for one tile; raise cellSize";
        return false;
    }
    // Detour's default query filter skips polygons whose flags are 0, so without this no search
    // would find any.
    for (int i = 0; i < polys.npolys; ++i)
        polys.flags[i] = polys.areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams params{};
    params.verts = polys.verts;
    params.vertCount = polys.nverts;
    params.polys = polys.polys;
    params.polyAreas = polys.areas;
    params.polyFlags = polys.flags;
    params.polyCount = polys.npolys;
    params.nvp = polys.nvp;
    params.detailMeshes = owned.detail->meshes;
    params.detailVerts = owned.detail->verts;
    params.detailVertsCount = owned.detail->nverts;
    params.detailTris = owned.detail->tris;
    params.detailTriCount = owned.detail->ntris;
    // Metres here, whereas the Recast config above holds the same limits in cells.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.maxClimb;
    rcVcopy(params.bmin, polys.bmin);
    rcVcopy(params.bmax, polys.bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    // Copies the arrays into one new block, so `owned` may free them afterwards. On success the
    // block belongs to the caller.
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "the navigation data could not be made";
        return false;
    }
    return true;
}

// `why` must come in empty, because the result is read from it. The negated comparisons also turn
// NaN away.
bool SettingsValid(const NavSurface& s, std::string& why) {
    auto positive = [](float v) { return std::isfinite(v) && v > 0; };
    if (!positive(s.cellSize) || !positive(s.cellHeight))
        why = "cellSize and cellHeight must be above 0";
    else if (!positive(s.agentHeight))
        why = "agentHeight must be above 0";
    else if (!(s.agentRadius >= 0) || !(s.maxClimb >= 0) || !(s.minRegionArea >= 0))
        why = "agentRadius, maxClimb and minRegionArea cannot be negative";
    else if (!(s.maxSlope >= 0 && s.maxSlope < 90))
        why = "maxSlope must be from 0 to below 90 degrees";
    return why.empty();
}

} // namespace

// The build time is left out, and since ownership goes by address the copy does not count as
// built.
NavSurface::NavSurface(const NavSurface& other)
    : Behaviour(other), layerMask(other.layerMask), agentRadius(other.agentRadius),
      agentHeight(other.agentHeight), maxClimb(other.maxClimb), maxSlope(other.maxSlope),
      cellSize(other.cellSize), cellHeight(other.cellHeight), minRegionArea(other.minRegionArea) {}

bool NavSurface::Build() {
    const auto start = std::chrono::steady_clock::now();
    NavigationSystem* system = NavigationSystem::Find();
    if (!system) {
        Log::Error("NavSurface.Build: no navigation system runs", this);
        return false;
    }
    std::string error;
    if (!SettingsValid(*this, error)) {
        Log::Error("NavSurface.Build: " + error + "; the previous mesh stays", this);
        return false;
    }
    Geometry geometry;
    // Slope limit to least upward normal: 45 degrees gives about 0.707. A slope below 90 keeps it
    // above 0.
    Gather(GetTransform(), layerMask, std::cos(maxSlope * 3.14159265358979f / 180), geometry);
    if (geometry.triangles.empty()) {
        Log::Error("NavSurface.Build: no NavMeshSource with triangles under '" +
                       std::string(GetSceneObject().ObjectName()) +
                       "' on the mask's layers; the previous mesh stays",
                   this);
        return false;
    }
    if (geometry.walkableTriangles == 0) {
        Log::Error("NavSurface.Build: no face of the sources is walkable; the previous mesh stays", this);
        return false;
    }
    unsigned char* data = nullptr;
    int size = 0;
    if (!BuildTile(geometry, *this, data, size, error)) {
        Log::Error("NavSurface.Build: " + error + "; the previous mesh stays", this);
        return false;
    }
    // Takes over `data` whether it succeeds or not, and logs its own error, so nothing is freed or
    // reported here.
    if (!system->InstallMesh(data, size, *this)) return false;
    // Includes moving the agents onto the new mesh; a failed build keeps the earlier time.
    buildMilliseconds =
        std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    return true;
}

bool NavSurface::IsBuilt() const {
    const NavigationSystem* system = NavigationSystem::Find();
    return system && system->MeshOwner() == this;
}

size_t NavSurface::PolygonCount() const {
    const NavigationSystem* system = NavigationSystem::Find();
    return system && system->MeshOwner() == this ? system->PolygonCount() : 0;
}

// Does nothing unless this surface owns the mesh. Enabling it again brings nothing back until
// Build() runs.
void NavSurface::OnDisable() {
    if (NavigationSystem* system = NavigationSystem::Find()) system->RemoveMeshOf(*this);
}

void NavSurface::OnDestroy() {
    // Keeps the system from holding a pointer to a destroyed surface; after an earlier OnDisable()
    // it has no effect.
    OnDisable();
}

} // namespace platform
