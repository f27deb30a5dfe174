/*
 * Passes a volume on to the scene's AudioSystem as its master volume: the value is stored at any
 * time but reaches the mixer only while the component is active, and OnEnable hands over what was
 * set before.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Scene.h"

namespace engine {

void AudioListener::Load(const nlohmann::json& props) {
    if (auto it = props.find("volume"); it != props.end()) SetVolume(it->get<float>());
}

void AudioListener::OnEnable() {
    GetScene().Service<AudioSystem>().SetMasterVolume(volume_);
}

// Without a listener the scene plays at full volume.
void AudioListener::OnDisable() {
    GetScene().Service<AudioSystem>().SetMasterVolume(1.0f);
}

void AudioListener::SetVolume(float volume) {
    // NaN keeps the old volume.
    volume_ = volume == volume ? std::clamp(volume, 0.0f, 1.0f) : volume_;
    if (IsActiveAndEnabled()) GetScene().Service<AudioSystem>().SetMasterVolume(volume_);
}

}  // namespace engine
