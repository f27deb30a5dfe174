/*
 * Reads a colour number from a name, throwing when it isn't wholly a number.
 */
#include "game/core/ColorRules.h"

#include <charconv>
#include <stdexcept>

int ParseColorIndex(const std::string& name) {
    int value = 0;
    const char* first = name.data();
    const char* last = name.data() + name.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    // "2" passes and "-1" gives -1; "2a", "+2" and "" throw.
    if (first == last || ec != std::errc() || end != last)
        throw std::invalid_argument("colour name \"" + name + "\" is not a decimal number");
    return value;
}
