/*
 * Binds the component classes of these level types to the names they are registered under, each
 * with a list of property names, empty for those that take none.
 */
#include "game/entities/RegisterEntitiesComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/entities/Bot.h"
#include "game/entities/ChaseLevel.h"
#include "game/entities/ChaseSteering.h"
#include "game/entities/Enemy.h"
#include "game/entities/EnemyNames.h"
#include "game/entities/Flapper.h"
#include "game/entities/RaceManager.h"
#include "game/entities/RacerMover.h"
#include "game/entities/Saniye.h"
#include "game/entities/SizeChange.h"
#include "game/entities/TestSpiral.h"
#include "game/entities/Weapon.h"

void RegisterEntitiesComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<Weapon>("Weapon", {});
    ComponentRegistry::Register<Bot>("Bot", {});
    ComponentRegistry::Register<Enemy>("Enemy", {"isBig", "isSmart"});
    ComponentRegistry::Register<ChaseSteering>("ChaseSteering", {});
    ComponentRegistry::Register<ChaseLevel>("ChaseLevel", {"enemy", "revealDistance", "bigScale", "spawns"});
    ComponentRegistry::Register<EnemyNames>("EnemyNames", {});
    ComponentRegistry::Register<Saniye>("Saniye", {});
    ComponentRegistry::Register<SizeChange>("SizeChange", {});
    ComponentRegistry::Register<TestSpiral>("TestSpiral", {});
    // Registered by its bare name, without the Entities namespace.
    ComponentRegistry::Register<Entities::Flapper>("Flapper", {});
    // Both names are keys that RacerMover's Load takes.
    ComponentRegistry::Register<RacerMover>("RacerMover", {"player", "speed"});
    // These are the three keys RaceManager::Load reads; a key added there belongs in this list
    // too.
    ComponentRegistry::Register<RaceManager>("RaceManager", {"wing", "followOffset", "trackedObjectOffset"});
}
