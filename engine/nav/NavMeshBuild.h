// Builds Detour nav-mesh data from a triangle soup with Recast.
#pragma once

#include <stdexcept>
#include <vector>

#include "engine/nav/NavGeometry.h"
#include "engine/nav/NavMeshSettings.h"

class dtNavMesh;

namespace engine {

// A build that cannot produce a mesh (no walkable geometry, a Recast step that failed); the message says
// which step and why.
class NavBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The geometry holds no floor an agent of the settings' size can stand on.
class NavNothingWalkable : public NavBuildError {
public:
    using NavBuildError::NavBuildError;
};

// The flag every walkable polygon carries: Detour's default query filter skips polygons whose flags are 0.
constexpr unsigned short kNavWalkFlag = 1;

// Voxelises the geometry, keeps the floors an agent of the settings' size can stand on, and returns a
// ready single-tile Detour mesh. Throws NavBuildError.
dtNavMesh* BuildNavMesh(const NavGeometry& geometry, const NavMeshSettings& settings);

}  // namespace engine
