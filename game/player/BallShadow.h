// The ball's soft shadow on the track: under the ball wherever it is steered, smaller and fainter as it
// rises, so the bounce reads on the flat track.
#pragma once

#include "engine/core/Component.h"

class BallShadow : public engine::Component {
public:
    static constexpr float FloorY = 0.08f;   // just above the lane marks and the splats
    static constexpr float LowSize = 1.15f;  // times the ball's diameter, when it is on the track
    static constexpr float HighSize = 0.7f;  // ... and at the top of its bounce
    static constexpr float LowAlpha = 0.5f;
    static constexpr float HighAlpha = 0.22f;

    // {"restHeight": 3.24, "jumpHeight": 15} the ball's centre at its lowest and highest
    void Load(const nlohmann::json& props) override;
    void Start() override;
    void LateUpdate() override;

    // How far up its bounce a ball centred at height y is: 0 on the track, 1 at the top.
    float Rise(float y) const;

private:
    float restHeight = 3.24f;
    float jumpHeight = 15.0f;
    float baseAlpha = 1.0f;  // the material's own opacity, scaled by the bounce
};
