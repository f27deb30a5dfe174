// Registers the session's components (game/core) with the component registry.
#pragma once

// The session controller is created after the UI controller, whose wiring its first request needs.
constexpr int SceneManagerCreationOrder = 100;

void RegisterCoreComponents();
