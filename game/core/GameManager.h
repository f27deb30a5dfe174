// Fixes the display settings when the scene is created: 720 pixels wide, 60 frames a second, no vsync.
#pragma once

#include "engine/core/Component.h"

class GameManager : public engine::Component {
public:
    static constexpr int TargetWidth = 720;
    static constexpr int TargetFrameRate = 60;

    void Awake() override;

    // The render height for a 720 pixel wide image at the screen's aspect ratio, truncated.
    static int TargetHeight(int screenWidth, int screenHeight);
};
