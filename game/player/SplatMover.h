// Slides a splat along the track and away, then removes it.
#pragma once

#include "engine/core/Component.h"

class SplatMover : public engine::Component {
public:
    static constexpr float EndX = -2.0f;
    static constexpr float SlideDuration = 1.494f;

    void Start() override;
    // {"enabled": false} keeps the cloner's own copy still.
    void Load(const nlohmann::json& props) override;
};
