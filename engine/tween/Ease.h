// Easing curves: how a tween's progress in [0, 1] maps to the share of the way covered.
#pragma once

#include <cstdint>

namespace engine {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Count
};

// The curve of a tween that names none: quick off the mark and soft on arrival, which reads well for
// the small UI moves and fades that make up most of our tweens.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased share for progress t in [0, 1]. Every curve gives exactly 0 at t = 0 and exactly 1 at t = 1;
// back and elastic curves overshoot in between.
float EaseValue(Ease ease, float t);

// The name used in data files ("InOutCubic"); "Unknown" past the end.
const char* EaseName(Ease ease);
// Parses a name written as EaseName gives it; false if none matches.
bool ParseEase(const char* name, Ease& out);

}  // namespace engine
