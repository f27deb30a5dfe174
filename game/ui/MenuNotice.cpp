/*
 * Keeps all notices in one function-local string: Post cuts a line and appends it, Line returns a
 * reference to the string itself, and Clear empties it.
 */
#include "game/ui/MenuNotice.h"

namespace MenuNotice {

namespace {
std::string& Text() {
    static std::string text;
    return text;
}
std::string Cut(std::string line) {
    if (line.size() <= MaxLength) return line;
    line.resize(MaxLength - 3);
    // Never end in the middle of a UTF-8 sequence.
    while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) line.pop_back();
    // Removes the lead byte left bare by the loop, so even a complete multi-byte character at the
    // cut is dropped.
    if (!line.empty() && (static_cast<unsigned char>(line.back()) & 0x80) != 0) line.pop_back();
    return line + "...";
}
}  // namespace

void Post(const std::string& line) {
    if (line.empty()) return;
    std::string& text = Text();
    const std::string cut = Cut(line);
    // Searches the whole stored text for the cut line, so a line contained in a longer one counts
    // as a repeat.
    if (text.find(cut) != std::string::npos) return;
    text += text.empty() ? cut : "\n" + cut;
}

const std::string& Line() {
    return Text();
}

void Clear() {
    Text().clear();
}

}  // namespace MenuNotice
