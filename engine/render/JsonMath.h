// Reading vectors and colours from component and material properties.
#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace engine {

// [r,g,b] or [r,g,b,a] (alpha 1 when absent) or "#RRGGBB"/"#RRGGBBAA"; throws std::invalid_argument naming
// the property.
glm::vec4 ReadColor(const nlohmann::json& j, const std::string& what);
glm::vec2 ReadVec2(const nlohmann::json& j, const std::string& what);
glm::vec3 ReadVec3(const nlohmann::json& j, const std::string& what);
// The value of `key` in `props` read by `read`, or `fallback` when absent.
template <class T, class F>
T ReadOr(const nlohmann::json& props, const char* key, T fallback, F read) {
    if (!props.is_object()) return fallback;
    auto it = props.find(key);
    return it == props.end() ? fallback : read(*it, key);
}
float ReadFloat(const nlohmann::json& j, const std::string& what);
// A whole number within int, checked before it is converted.
int ReadInt(const nlohmann::json& j, const std::string& what);
// Parses "#RGB", "#RRGGBB", "#RRGGBBAA" and a few colour names; false when the text is not one.
bool ParseHtmlColor(const std::string& text, glm::vec4& out);

}  // namespace engine
