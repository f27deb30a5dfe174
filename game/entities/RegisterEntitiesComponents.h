// Registers the components of the other level types (game/entities) with the component registry.
#pragma once

void RegisterEntitiesComponents();
