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

// How a voice starts. Its level is volume × scale: the volume follows its source, the scale is its own
// (the volume scale of a one-shot).
struct VoiceParams {
    float volume = 1.0f;
    float scale = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
};

}  // namespace engine
