#include "game/entities/FlightAnimator.h"

#include "engine/core/Object.h"

// The engine has no skeletal animator yet: no pick-up carries one, so there is nothing to switch off.
engine::Component* FindFlightAnimator(const engine::Object& /*object*/) {
    return nullptr;
}
