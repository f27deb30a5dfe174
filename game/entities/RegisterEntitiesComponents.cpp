#include "game/entities/RegisterEntitiesComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/entities/Bot.h"
#include "game/entities/Weapon.h"

void RegisterEntitiesComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<Weapon>("Weapon");
    ComponentRegistry::Register<Bot>("Bot");
}
