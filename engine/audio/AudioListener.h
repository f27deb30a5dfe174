// The ears of the scene: a master volume for everything the scene plays.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Component {
public:
    // Properties: "volume".
    void Load(const nlohmann::json& props) override;
    void OnEnable() override;
    void OnDisable() override;

    float Volume() const { return volume_; }
    // Clamped to [0, 1].
    void SetVolume(float volume);

private:
    float volume_ = 1.0f;
};

}  // namespace engine
