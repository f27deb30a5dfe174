/*
 * Runs the shader registration first, then the engine's component registrations, then the game's,
 * at most once per process.
 */
#include "game/GameComponents.h"

#include "engine/anim/Animator.h"
#include "engine/audio/RegisterAudioComponents.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/nav/RegisterNavComponents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RegisterRenderComponents.h"
#include "engine/ui/RegisterUIComponents.h"
#include "game/core/RegisterCoreComponents.h"
#include "game/entities/RegisterEntitiesComponents.h"
#include "game/fx/AnimationManager.h"
#include "game/fx/RegisterAudioComponents.h"
#include "game/player/RegisterPlayerComponents.h"
#include "game/render/GameShaders.h"
#include "game/ui/RegisterUIComponents.h"

void RegisterGameComponents() {
    static bool done = false;
    if (done) return;
    // Set before the work starts, so a registration that throws is not tried again by a later
    // call.
    done = true;
    RegisterGameShaders();
    engine::RegisterPhysicsComponents();
    engine::RegisterRenderComponents();
    engine::RegisterAudioComponents();
    engine::RegisterCameraComponents();
    engine::RegisterAnimComponents();
    // Also adds the world text overlay ahead of the UI's own, which is what puts text in the scene
    // under the screen's UI.
    engine::RegisterUIComponents();
    engine::RegisterNavComponents();
    RegisterCoreComponents();
    RegisterPlayerComponents();
    RegisterGameUIComponents();
    RegisterAudioFxComponents();
    RegisterAnimationFxComponents();
    RegisterEntitiesComponents();
}
