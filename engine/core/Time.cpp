#include "engine/core/Time.h"

#include <cmath>

namespace engine {

int DueFixedSteps(Time& t, double scaledDelta) {
    t.accumulator += scaledDelta;
    // A small tolerance so that 0.02 + 0.02 + 0.02 does not leave a step behind to rounding.
    const double step = t.fixedDeltaTime;
    const int n = static_cast<int>(std::floor((t.accumulator + 1e-7) / step));
    if (n > 0) t.accumulator -= n * step;
    if (t.accumulator < 0) t.accumulator = 0;
    return n;
}

}  // namespace engine
