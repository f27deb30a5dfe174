// The engine's debug log: developer lines (never shown to the player), to stderr unless redirected.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

void DebugLog(std::string_view line);
// Sends every later line to `sink` instead (tests read them); an empty function restores stderr.
void SetDebugLogSink(std::function<void(std::string_view)> sink);

}  // namespace engine
