/*
 * Needs the full Animator type only here; callers get the base Component.
 */
#include "game/entities/FlightAnimator.h"

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"

engine::Component* FindFlightAnimator(const engine::Object& object) {
    return object.GetComponentInChildren<engine::Animator>(true);
}
