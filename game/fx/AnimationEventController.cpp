/*
 * Binds the event name to this instance's handler as soon as it is constructed.
 */
#include "game/fx/AnimationEventController.h"

AnimationEventController::AnimationEventController() {
    RegisterMethod("HandHit", [this] { HandHit(); });
}
