/*
 * Maps keys to the names used in input files and back, through one table indexed by the key's
 * value.
 */
#include "engine/input/Key.h"

#include <iterator>

namespace engine {

namespace {
// The order must match the Key enum entry for entry. The assertion below compares only the counts,
// so two swapped names would still build and make files name the wrong key.
constexpr std::string_view kNames[] = {
    "None",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "Num0",
    "Num1",
    "Num2",
    "Num3",
    "Num4",
    "Num5",
    "Num6",
    "Num7",
    "Num8",
    "Num9",
    "Space",
    "Return",
    "Escape",
    "Backspace",
    "Tab",
    "Delete",
    "Insert",
    "Home",
    "End",
    "PageUp",
    "PageDown",
    "Left",
    "Right",
    "Up",
    "Down",
    "LeftShift",
    "RightShift",
    "LeftControl",
    "RightControl",
    "LeftAlt",
    "RightAlt",
    "Minus",
    "Equals",
    "Comma",
    "Period",
    "Slash",
    "Semicolon",
    "Quote",
    "LeftBracket",
    "RightBracket",
    "Backslash",
    "Backquote",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "Keypad0",
    "Keypad1",
    "Keypad2",
    "Keypad3",
    "Keypad4",
    "Keypad5",
    "Keypad6",
    "Keypad7",
    "Keypad8",
    "Keypad9",
};
static_assert(std::size(kNames) == static_cast<size_t>(Key::Count), "every key needs its name");
}  // namespace

std::string_view KeyName(Key key) {
    const auto i = static_cast<size_t>(key);
    // A value past the table reads as "None" rather than indexing outside it.
    return i < std::size(kNames) ? kNames[i] : "None";
}

std::optional<Key> KeyFromName(std::string_view name) {
    // Matches the exact spelling, case included. Starting at 1 skips "None", so a file cannot name
    // it as a key.
    for (size_t i = 1; i < std::size(kNames); ++i)
        if (kNames[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

}  // namespace engine
