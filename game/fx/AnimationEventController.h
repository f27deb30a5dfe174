// Receives the "HandHit" event of a character's clips; the hit itself needs nothing more.
#pragma once

#include "engine/core/Component.h"

class AnimationEventController : public engine::Component {
public:
    AnimationEventController();
    void HandHit() {}
};
