/*
 * Converts easing curves to names and back through a single table indexed by the enum's value, so
 * both directions agree.
 */
#include "engine/tween/Ease.h"

#include <cstring>

namespace engine {

namespace {

const char* const kNames[] = {
    "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce",
};
// Catches a missing or extra name but not two swapped ones: the table must follow the enum's
// order.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Ease::Count));

}  // namespace

const char* EaseName(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    return i < static_cast<size_t>(Ease::Count) ? kNames[i] : "Unknown";
}

// The match is exact and case-sensitive; on failure `out` keeps its old value.
bool ParseEase(const char* name, Ease& out) {
    if (name == nullptr) return false;
    for (size_t i = 0; i < static_cast<size_t>(Ease::Count); ++i)
        if (std::strcmp(kNames[i], name) == 0) {
            out = static_cast<Ease>(i);
            return true;
        }
    return false;
}

}  // namespace engine
