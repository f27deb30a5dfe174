/*
 * Turns JSON property values into floats, whole numbers, vectors and colours, and throws
 * std::invalid_argument quoting the property's name when a value has the wrong shape. The array
 * readers go through one shared check first, so their indexing is in range and their conversions
 * see only numbers. Colour text takes another path: the parser reports failure by returning false,
 * and ReadColor turns that into the exception. Nothing is kept between calls; the table of colour
 * names is constant.
 */
#include "engine/render/JsonMath.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace engine {

namespace {
// The bounds are inclusive and also word the message: 2 and 2 give "an array of 2 numbers", 3 and
// 4 give "an array of 3 to 4 numbers".
void RequireNumbers(const nlohmann::json& j, size_t minCount, size_t maxCount, const std::string& what) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
        throw std::invalid_argument("\"" + what + "\" must be an array of " + std::to_string(minCount) +
                                    (minCount == maxCount ? "" : " to " + std::to_string(maxCount)) +
                                    " numbers");
    for (const auto& v : j)
        if (!v.is_number()) throw std::invalid_argument("\"" + what + "\" must hold numbers only");
}
}  // namespace

// Array components are taken as they stand, neither scaled nor clamped, so [255, 0, 0] stays 255
// while "#FF0000" gives 1.
glm::vec4 ReadColor(const nlohmann::json& j, const std::string& what) {
    if (j.is_string()) {
        glm::vec4 c;
        if (ParseHtmlColor(j.get<std::string>(), c)) return c;
        throw std::invalid_argument("\"" + what + "\" is not a colour: " + j.get<std::string>());
    }
    RequireNumbers(j, 3, 4, what);
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() > 3 ? j[3].get<float>() : 1.0f};
}

glm::vec2 ReadVec2(const nlohmann::json& j, const std::string& what) {
    RequireNumbers(j, 2, 2, what);
    return {j[0].get<float>(), j[1].get<float>()};
}

glm::vec3 ReadVec3(const nlohmann::json& j, const std::string& what) {
    RequireNumbers(j, 3, 3, what);
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

float ReadFloat(const nlohmann::json& j, const std::string& what) {
    if (!j.is_number()) throw std::invalid_argument("\"" + what + "\" must be a number");
    return j.get<float>();
}

int ReadInt(const nlohmann::json& j, const std::string& what) {
    // A value that is not a number becomes NaN, which fails both range comparisons below, so the
    // negated test throws the same error for it.
    const double v = j.is_number() ? j.get<double>() : std::nan("");
    // The range is tested before the cast because converting a double outside int is undefined.
    // 3.0 passes and gives 3; 3.5 differs from its floor and throws.
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()) || v != std::floor(v))
        throw std::invalid_argument("\"" + what + "\" must be a whole number within int");
    return static_cast<int>(v);
}

// Writes `out` only on success, so a caller's value survives text that does not parse.
bool ParseHtmlColor(const std::string& text, glm::vec4& out) {
    struct Named {
        const char* name;
        glm::vec4 c;
    };
    // Keys must be lower case, since the text is lowered before it is compared. "green" is the
    // half-bright one; full green is "lime".
    static const Named names[] = {{"red", {1, 0, 0, 1}},
                                  {"cyan", {0, 1, 1, 1}},
                                  {"blue", {0, 0, 1, 1}},
                                  {"darkblue", {0, 0, 0.545f, 1}},
                                  {"lightblue", {0.678f, 0.847f, 0.902f, 1}},
                                  {"purple", {0.502f, 0, 0.502f, 1}},
                                  {"yellow", {1, 1, 0, 1}},
                                  {"lime", {0, 1, 0, 1}},
                                  {"fuchsia", {1, 0, 1, 1}},
                                  {"magenta", {1, 0, 1, 1}},
                                  {"white", {1, 1, 1, 1}},
                                  {"silver", {0.753f, 0.753f, 0.753f, 1}},
                                  {"grey", {0.502f, 0.502f, 0.502f, 1}},
                                  {"gray", {0.502f, 0.502f, 0.502f, 1}},
                                  {"black", {0, 0, 0, 1}},
                                  {"orange", {1, 0.647f, 0, 1}},
                                  {"brown", {0.647f, 0.165f, 0.165f, 1}},
                                  {"maroon", {0.502f, 0, 0, 1}},
                                  {"green", {0, 0.502f, 0, 1}},
                                  {"olive", {0.502f, 0.502f, 0, 1}},
                                  {"navy", {0, 0, 0.502f, 1}},
                                  {"teal", {0, 0.502f, 0.502f, 1}},
                                  {"aqua", {0, 1, 1, 1}}};
    if (text.empty()) return false;
    // Text without '#' is only ever tried as a name, so "ff0000" fails.
    if (text[0] != '#') {
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        for (const Named& n : names)
            if (lower == n.name) {
                out = n.c;
                return true;
            }
        return false;
    }
    const std::string hex = text.substr(1);
    // Every digit is checked before any is converted, because `nibble` does not check: it would
    // turn 'g' into 16.
    for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    auto nibble = [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : (std::tolower(c) - 'a' + 10);
    };
    // Starting at 1 leaves alpha opaque when the text gives only three channels.
    float ch[4] = {1, 1, 1, 1};
    if (hex.size() == 3 || hex.size() == 4) {
        // Times 17 repeats the digit, as in the long form: '8' gives 136, the same as "88", and
        // 'f' gives 255, which becomes 1.
        for (size_t i = 0; i < hex.size(); ++i) ch[i] = static_cast<float>(nibble(hex[i]) * 17) / 255.0f;
    } else if (hex.size() == 6 || hex.size() == 8) {
        for (size_t i = 0; i < hex.size() / 2; ++i)
            ch[i] = static_cast<float>(nibble(hex[2 * i]) * 16 + nibble(hex[2 * i + 1])) / 255.0f;
    } else {
        // Other lengths end here, a lone "#" among them, as it has no digits for the check above
        // to reject.
        return false;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

}  // namespace engine
