#include "engine/audio/AudioTweens.h"

namespace engine {

Tween TweenVolume(AudioSource& source, float to, float duration) {
    // The tween dies with its target, so the source outlives every call of the getter and setter.
    AudioSource* s = &source;
    return TweenFloat(
        source.GetScene(), source, [s] { return s->Volume(); }, [s](float v) { s->SetVolume(v); }, to,
        duration);
}

}  // namespace engine
