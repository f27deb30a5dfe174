// Registers the components of game/ui with the component registry.
#pragma once

// After the engine's widgets (order 0), so the controller wires awake widgets, and before the session
// controller, whose creation asks the UI for the main menu.
constexpr int GUIManagerCreationOrder = 50;

void RegisterGameUIComponents();
