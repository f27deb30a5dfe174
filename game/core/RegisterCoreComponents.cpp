/*
 * Registers four core components by name, so the registry can create them, and gives SceneManager
 * its late place in the creation order.
 */
#include "game/core/RegisterCoreComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/Ring.h"
#include "game/core/SceneManager.h"

void RegisterCoreComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<GameManager>("GameManager", {});
    ComponentRegistry::Register<LevelManager>("LevelManager", {});
    // The five names are the keys SceneManager::Load looks up, so change both together.
    ComponentRegistry::Register<SceneManager>(
        "SceneManager", {"timed", "placesPlayer", "failText", "playerStart", "playerScale"},
        SceneManagerCreationOrder);
    ComponentRegistry::Register<Ring>("Ring", {});
}
