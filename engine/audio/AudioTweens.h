// Tweens of audio sources: fades of a source's volume.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/tween/Tweens.h"

namespace engine {

// Tweens the source's volume to `to` over `duration` seconds. The source is the tween's target, so
// Tweens::Kill(scene, source) stops it, and the tween ends with the source.
Tween TweenVolume(AudioSource& source, float to, float duration);

}  // namespace engine
