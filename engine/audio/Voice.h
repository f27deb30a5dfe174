// Identifies one playing sound inside the mixer; reads as stale once the sound has ended.
#pragma once

#include <cstdint>

namespace engine {

struct VoiceId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never used, so a default id is empty
    explicit operator bool() const { return generation != 0; }
    bool operator==(const VoiceId&) const = default;
};

// What a voice needs to start: its clip's volume and pitch are applied by the mixer.
struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

}  // namespace engine
