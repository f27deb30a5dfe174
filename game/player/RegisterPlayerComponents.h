// Registers the player's components (game/player) with the component registry.
#pragma once

void RegisterPlayerComponents();
