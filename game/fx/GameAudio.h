// One loaded sound of the game: its clip and the base volume it plays at.
#pragma once

#include <memory>
#include <utility>

#include "engine/audio/AudioClip.h"

namespace Managers {

class GameAudio {
public:
    GameAudio(std::shared_ptr<const engine::AudioClip> clip, float volume)
        : clip_(std::move(clip)), volume_(volume) {}

    const std::shared_ptr<const engine::AudioClip>& Clip() const { return clip_; }
    float Volume() const { return volume_; }

private:
    std::shared_ptr<const engine::AudioClip> clip_;
    float volume_;
};

}  // namespace Managers
