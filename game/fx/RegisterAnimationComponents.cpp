// Registers the animation manager and the character components; the fx folder's others sit beside it.
#include "engine/core/ComponentRegistry.h"
#include "game/fx/AnimationEventController.h"
#include "game/fx/AnimationManager.h"
#include "game/fx/CharAnimator.h"
#include "game/fx/LevelMood.h"

void RegisterAnimationFxComponents() {
    engine::ComponentRegistry::Register<AnimationManager>("AnimationManager", {});
    engine::ComponentRegistry::Register<CharAnimator>("CharAnimator", {});
    engine::ComponentRegistry::Register<AnimationEventController>("AnimationEventController", {});
    // The property names must match the keys that LevelMood::Load reads, letter for letter. A
    // field added to or renamed in Load needs the same change in this list; the three components
    // above are registered with no properties.
    engine::ComponentRegistry::Register<Entities::LevelMood>(
        "LevelMood",
        {"moodMain", "autoColorize", "fogActive", "fogDistanceEnd", "fogDistanceStart", "fogColor",
         "skyTopColor", "skyBottomColor", "platformBottom", "platformLine", "platformMiddle", "platformTop"});
}
