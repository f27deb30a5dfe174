// Fonts: any bytes are either refused with an error or give glyphs and kerning for the texts the
// game draws.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/assets/ResourceErrors.h"
#include "engine/ui/Font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const engine::Font font("fuzz.ttf", std::string(reinterpret_cast<const char*>(data), size));
        const char32_t text[] = U"DRAG TO MOVE 0123456789 Wrong Color! \u00e9\u4e00";
        for (size_t i = 0; text[i] != 0; ++i) {
            font.GetGlyph(text[i]);
            if (text[i + 1] != 0) font.Kerning(text[i], text[i + 1]);
        }
    } catch (const std::exception&) {
    }
    return 0;
}
