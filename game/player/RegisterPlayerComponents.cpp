/*
 * Pairs the player's component classes with the names they are registered under, each with a list
 * of property keys; BallShadow's list matches the keys its Load reads, and classes that declare no
 * Load pass an empty list.
 */
#include "game/player/RegisterPlayerComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "game/player/BallController.h"
#include "game/player/BallShadow.h"
#include "game/player/CharCollecter.h"
#include "game/player/CharMovement.h"
#include "game/player/SplatMover.h"

void RegisterPlayerComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<CharMovement>("CharMovement", {});
    ComponentRegistry::Register<CharCollecter>("CharCollecter", {});
    ComponentRegistry::Register<BallController>("BallController", {});
    ComponentRegistry::Register<BallShadow>("BallShadow", {"restHeight", "jumpHeight"});
    ComponentRegistry::Register<SplatMover>("SplatMover", {"enabled"});
}
