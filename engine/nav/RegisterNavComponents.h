// Registers the navigation components with the component registry, and the overlay that shows the mesh.
#pragma once

namespace engine {

// NavMeshSurface, NavMeshSource and NavMeshAgent.
void RegisterNavComponents();

}  // namespace engine
