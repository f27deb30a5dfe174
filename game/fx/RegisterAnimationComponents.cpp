// Registers the animation manager with the component registry (the fx folder's other registrations sit
// beside it).
#include "engine/core/ComponentRegistry.h"
#include "game/fx/AnimationManager.h"

void RegisterAnimationFxComponents() {
    engine::ComponentRegistry::Register<AnimationManager>("AnimationManager");
}
