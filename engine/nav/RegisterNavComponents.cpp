#include "engine/nav/RegisterNavComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/nav/NavDebugOverlay.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {

void RegisterNavComponents() {
    ComponentRegistry::Register<NavMeshSource>("NavMeshSource");
    ComponentRegistry::Register<NavMeshAgent>("NavMeshAgent");
    // After the objects' own components, so that the mesh is built once the floors stand where they go.
    ComponentRegistry::Register<NavMeshSurface>("NavMeshSurface", 100);
    AddNavDebugOverlay();
}

}  // namespace engine
