// Checks a TrueType file's tables before the rasteriser reads them, since it trusts every offset it finds.
#pragma once

#include <string>

namespace engine {

// Empty when every table the rasteriser reads lies inside the file and agrees with the others (glyph
// offsets, metrics, character maps, composite glyphs, kerning pairs); otherwise what is wrong.
std::string CheckFontTables(const std::string& bytes);

}  // namespace engine
