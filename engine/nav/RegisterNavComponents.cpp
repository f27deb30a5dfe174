#include "engine/nav/RegisterNavComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/nav/NavDebugOverlay.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {

void RegisterNavComponents() {
    ComponentRegistry::Register<NavMeshSource>("NavMeshSource", {"walkable", "size", "center"});
    ComponentRegistry::Register<NavMeshAgent>(
        "NavMeshAgent", {"speed", "acceleration", "angularSpeed", "radius", "height", "stoppingDistance",
                         "baseOffset", "updatePosition", "updateRotation", "updateUpAxis", "enabled"});
    // After the objects' own components, so that the mesh is built once the floors stand where they go.
    ComponentRegistry::Register<NavMeshSurface>(
        "NavMeshSurface",
        {"cellSize", "cellHeight", "agentRadius", "agentHeight", "agentClimb", "agentSlope", "maxAgents"},
        100);
    AddNavDebugOverlay();
}

}  // namespace engine
