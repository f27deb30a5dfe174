// The text the main menu shows about a problem the player should know of, set by whoever found it.
#pragma once

#include <string>

namespace MenuNotice {

// Longest problem kept; a longer one is cut and ends in "...".
inline constexpr size_t MaxLength = 120;

// Adds a problem on a line of its own; the same text posted again is not repeated.
void Post(const std::string& line);
// The text to show, empty when all is well.
const std::string& Line();
// Forgets every problem, as a new run starts.
void Clear();

}  // namespace MenuNotice
