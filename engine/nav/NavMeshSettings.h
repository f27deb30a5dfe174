// The settings a nav mesh is built with: voxel size and the size and reach of the agents that walk it.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

struct NavMeshSettings {
    float cellSize = 0.3f;     // width of one voxel, in world units
    float cellHeight = 0.2f;   // height of one voxel
    float agentRadius = 0.5f;  // walls and edges keep this far from every polygon
    float agentHeight = 2.0f;  // the clearance a floor needs above it to count
    float agentClimb = 0.5f;   // the step an agent can walk up
    float agentSlope = 45.0f;  // the steepest walkable slope, in degrees
    int maxAgents = 128;       // the crowd's capacity

    // Empty when the settings can build a mesh, else what is wrong ("agentRadius must be above 0").
    std::string Problem() const;
    // Reads "cellSize", "cellHeight", "agentRadius", "agentHeight", "agentClimb", "agentSlope" and
    // "maxAgents" over the defaults; throws std::invalid_argument naming the first bad one.
    static NavMeshSettings FromJson(const nlohmann::json& props);
};

}  // namespace engine
