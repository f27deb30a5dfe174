/*
 * Ties the names GUIManager, UISafeArea and PauseMenu to their component types in the registry,
 * and checks the creation order at compile time.
 */
#include "game/ui/RegisterUIComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/core/RegisterCoreComponents.h"
#include "game/ui/GUIManager.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/UISafeArea.h"

static_assert(GUIManagerCreationOrder < SceneManagerCreationOrder,
              "the UI controller must be wired before the session controller asks it for the main menu");

void RegisterGameUIComponents() {
    // Only this registration passes an order; the other two take Register's default.
    engine::ComponentRegistry::Register<GUIManager>("GUIManager", {}, GUIManagerCreationOrder);
    engine::ComponentRegistry::Register<UISafeArea>("UISafeArea", {});
    engine::ComponentRegistry::Register<PauseMenu>("PauseMenu", {});
}
