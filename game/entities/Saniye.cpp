/*
 * Counts seconds with the text widget as the only store: each timer call parses the shown number
 * and writes back the next one, so a text changed elsewhere is counted on from there.
 */
#include "game/entities/Saniye.h"

#include <charconv>
#include <climits>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace {

// Optional spaces, an optional sign, digits, optional spaces: the form a decimal integer is written in.
bool ParseDecimal(const std::string& text, int& out) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return false;
    const size_t e = text.find_last_not_of(" \t\r\n") + 1;
    // from_chars takes no leading plus, so "+7" is read from the 7.
    if (text[b] == '+') ++b;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    if (first == last) return false;
    const auto [ptr, ec] = std::from_chars(first, last, out);
    // Rejects overflow and leftovers such as "12a".
    return ec == std::errc() && ptr == last;
}

}  // namespace

void Saniye::Start() {
    RegisterMethod("SayiArt", [this] { SayiArt(); });
    InvokeRepeating("SayiArt", 0.0f, 1.0f);
}

void Saniye::SayiArt() {
    auto* text = GetComponent<engine::Text>();
    if (text == nullptr) return;
    int value = 0;
    // Adding one to INT_MAX would overflow.
    if (!ParseDecimal(text->GetText(), value) || value == INT_MAX) return;
    text->SetText(std::to_string(value + 1));
}
