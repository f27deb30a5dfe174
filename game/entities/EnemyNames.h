// Keeps an enemy's name label turned to the camera, so the name reads the right way round.
#pragma once

#include "engine/core/Component.h"

class EnemyNames : public engine::Component {
public:
    // Every frame: forward axis at the main camera, then half a turn about its own y axis, so that the
    // label's back faces the camera (a text's face is its -z side).
    void Update() override;
};
