/*
 * Turns a triangle soup into a single-tile Detour mesh in one pass. The checked settings become
 * voxel limits, the triangles are voxelised and filtered, and the surviving floor is cut into
 * regions, contours, polygons and a detail mesh, which are packed into Detour's format. Each stage
 * reads the output of the one before, so their order is fixed. Failures leave as exceptions, and
 * RecastScratch then frees whatever stages had been allocated. The returned mesh belongs to the
 * caller, who frees it with dtFreeNavMesh.
 */
#include "engine/nav/NavMeshBuild.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>
#include <string>

namespace engine {

namespace {

// Recast's scratch objects, freed on every path out of the build.
struct RecastScratch {
    // All start null so the destructor can run after any stage; Recast's free functions accept
    // null.
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* compact = nullptr;
    rcContourSet* contours = nullptr;
    rcPolyMesh* mesh = nullptr;
    rcPolyMeshDetail* detail = nullptr;
    ~RecastScratch() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(compact);
        rcFreeContourSet(contours);
        rcFreePolyMesh(mesh);
        rcFreePolyMeshDetail(detail);
    }
};

// The step is worded to fit the message, as in "nav mesh: building regions failed".
void Require(bool ok, const char* step) {
    if (!ok) throw NavBuildError(std::string("nav mesh: ") + step + " failed");
}

}  // namespace

// Throws NavNothingWalkable both for an empty soup and for floors that all vanish during the
// build, so a caller can tell "no floor" from a real failure by the exception's type.
dtNavMesh* BuildNavMesh(const NavGeometry& geometry, const NavMeshSettings& settings) {
    if (std::string p = settings.Problem(); !p.empty()) throw NavBuildError("nav mesh: " + p);
    const int nverts = static_cast<int>(geometry.vertices.size() / 3);
    const int ntris = static_cast<int>(geometry.TriangleCount());
    if (ntris == 0) throw NavNothingWalkable("nav mesh: the scene has no walkable geometry");

    rcConfig cfg{};
    cfg.cs = settings.cellSize;
    cfg.ch = settings.cellHeight;
    cfg.walkableSlopeAngle = settings.agentSlope;
    // World sizes become whole voxels, rounded to the strict side: clearance and radius up, climb
    // down. With the defaults, height 2.0 / 0.2 gives 10 cells, climb 0.5 / 0.2 = 2.5 gives 2, and
    // radius 0.5 / 0.3 = 1.67 gives 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(settings.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(settings.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(settings.agentRadius / cfg.cs));
    // Edge length is counted in cells: 12 world units are 40 cells at the default cell size.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas are in cells too, so their world size follows cellSize: 64 cells of 0.3 x 0.3
    // cover 5.76 square units. Isolated regions below that are dropped, and those under 400 cells
    // are merged into neighbours where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    // Detour's own limit; dtCreateNavMeshData refuses polygons with more vertices.
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    rcCalcBounds(geometry.vertices.data(), nverts, cfg.bmin, cfg.bmax);
    // A floor's top that falls exactly on a voxel boundary would round up a whole cell by float error;
    // starting the grid a hair higher keeps such floors (the usual case) at their true height.
    cfg.bmin[1] += cfg.ch * 0.01f;
    // Room above the highest floor for the agents' height, so the top spans have their clearance.
    cfg.bmax[1] += settings.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // The product is taken in 64 bits, since two large int sides could overflow before the
    // comparison.
    if (static_cast<long long>(cfg.width) * cfg.height > 4096LL * 4096LL)
        throw NavBuildError("nav mesh: the geometry spans " + std::to_string(cfg.width) + " x " +
                            std::to_string(cfg.height) + " cells; raise cellSize");

    // False turns Recast's logging and timers off; failures are reported through Require instead.
    rcContext ctx(false);
    RecastScratch s;
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
    // Only walkable sources' triangles flat enough for the slope become floor; obstacles stay null.
    {
        std::vector<unsigned char> slopeOk(static_cast<size_t>(ntris), 0);
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, geometry.vertices.data(), nverts,
                                geometry.triangles.data(), ntris, slopeOk.data());
        // The slope test knows nothing of sources and marks an obstacle's flat top as well, so its
        // result is copied only for triangles of walkable sources.
        for (int i = 0; i < ntris; ++i)
            if (geometry.walkable[static_cast<size_t>(i)] != 0)
                areas[static_cast<size_t>(i)] = slopeOk[static_cast<size_t>(i)];
    }

    s.solid = rcAllocHeightfield();
    Require(s.solid != nullptr && rcCreateHeightfield(&ctx, *s.solid, cfg.width, cfg.height, cfg.bmin,
                                                      cfg.bmax, cfg.cs, cfg.ch),
            "creating the height field");
    Require(rcRasterizeTriangles(&ctx, geometry.vertices.data(), nverts, geometry.triangles.data(),
                                 areas.data(), ntris, *s.solid, cfg.walkableClimb),
            "rasterising the triangles");
    // The filters work on the solid spans, before compaction keeps just the walkable ones. The
    // first makes a blocked span walkable when it is a climbable step above a walkable one; the
    // other two then take away ledges and spots with too little clearance, including any the first
    // has added.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *s.solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *s.solid);

    s.compact = rcAllocCompactHeightfield();
    Require(s.compact != nullptr &&
                rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *s.solid, *s.compact),
            "compacting the height field");
    // Shrinking the floor by the radius lets paths treat the agent as a point. It has to come
    // before the distance field, which rcBuildRegions in turn needs to grow its regions.
    Require(rcErodeWalkableArea(&ctx, cfg.walkableRadius, *s.compact), "eroding by the agent radius");
    Require(rcBuildDistanceField(&ctx, *s.compact), "building the distance field");
    Require(rcBuildRegions(&ctx, *s.compact, 0, cfg.minRegionArea, cfg.mergeRegionArea), "building regions");

    s.contours = rcAllocContourSet();
    Require(s.contours != nullptr &&
                rcBuildContours(&ctx, *s.compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *s.contours),
            "tracing contours");
    s.mesh = rcAllocPolyMesh();
    Require(s.mesh != nullptr && rcBuildPolyMesh(&ctx, *s.contours, cfg.maxVertsPerPoly, *s.mesh),
            "building polygons");
    // Floors can exist and still leave no polygons, for instance a strip narrower than the agent's
    // diameter. Caught here because dtCreateNavMeshData would fail on an empty mesh and look like
    // a real fault.
    if (s.mesh->npolys == 0)
        throw NavNothingWalkable("nav mesh: nothing in the scene is walkable for an agent of radius " +
                                 std::to_string(settings.agentRadius) + " and height " +
                                 std::to_string(settings.agentHeight));
    s.detail = rcAllocPolyMeshDetail();
    Require(s.detail != nullptr && rcBuildPolyMeshDetail(&ctx, *s.mesh, *s.compact, cfg.detailSampleDist,
                                                         cfg.detailSampleMaxError, *s.detail),
            "building the detail mesh");

    // rcBuildPolyMesh leaves the flags at 0, so they must be set before the data is packed.
    for (int i = 0; i < s.mesh->npolys; ++i)
        s.mesh->flags[i] = s.mesh->areas[i] == RC_WALKABLE_AREA ? kNavWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = s.mesh->verts;
    params.vertCount = s.mesh->nverts;
    params.polys = s.mesh->polys;
    params.polyAreas = s.mesh->areas;
    params.polyFlags = s.mesh->flags;
    params.polyCount = s.mesh->npolys;
    params.nvp = s.mesh->nvp;
    params.detailMeshes = s.detail->meshes;
    params.detailVerts = s.detail->verts;
    params.detailVertsCount = s.detail->nverts;
    params.detailTris = s.detail->tris;
    params.detailTriCount = s.detail->ntris;
    // These three are in world units, unlike the voxel counts in cfg.
    params.walkableHeight = settings.agentHeight;
    params.walkableRadius = settings.agentRadius;
    params.walkableClimb = settings.agentClimb;
    rcVcopy(params.bmin, s.mesh->bmin);
    rcVcopy(params.bmax, s.mesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    // The packed data is a copy, so the scratch objects may go when this function returns. The
    // buffer comes from Detour's allocator and must go back through dtFree.
    unsigned char* data = nullptr;
    int dataSize = 0;
    Require(dtCreateNavMeshData(&params, &data, &dataSize), "packing the Detour data");
    dtNavMesh* nav = dtAllocNavMesh();
    if (nav == nullptr) {
        dtFree(data);
        throw NavBuildError("nav mesh: out of memory");
    }
    // DT_TILE_FREE_DATA hands the buffer to the mesh once init succeeds. After a failed init the
    // mesh has not taken it, so both are freed here.
    if (dtStatusFailed(nav->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        dtFreeNavMesh(nav);
        throw NavBuildError("nav mesh: Detour rejected the data");
    }
    return nav;
}

}  // namespace engine
