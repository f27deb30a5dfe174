// Reading the physics components' properties from scene files, with errors that name the property.
#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace engine::physics_json {

// Throws std::invalid_argument and never returns, so the readers below can use a value right after
// its check. A bad "size" on a BoxCollider reads: BoxCollider: property "size" must be a list of
// three numbers.
[[noreturn]] inline void Fail(const char* component, const char* key, const std::string& what) {
    throw std::invalid_argument(std::string(component) + ": property \"" + key + "\" " + what);
}

// A missing key yields the fallback, but a key that is present with null or another wrong type
// throws. Integers pass, since is_number accepts them.
inline float Float(const nlohmann::json& props, const char* component, const char* key, float fallback) {
    auto it = props.find(key);
    if (it == props.end()) return fallback;
    if (!it->is_number()) Fail(component, key, "must be a number");
    return it->get<float>();
}

inline bool Bool(const nlohmann::json& props, const char* component, const char* key, bool fallback) {
    auto it = props.find(key);
    if (it == props.end()) return fallback;
    if (!it->is_boolean()) Fail(component, key, "must be true or false");
    return it->get<bool>();
}

// Checks each element before reading it, so [1, 2] and [1, "a", 3] both throw and no partly read
// vector gets out.
inline glm::vec3 Vec3(const nlohmann::json& props, const char* component, const char* key,
                      const glm::vec3& fallback) {
    auto it = props.find(key);
    if (it == props.end()) return fallback;
    if (!it->is_array() || it->size() != 3) Fail(component, key, "must be a list of three numbers");
    glm::vec3 v;
    for (int i = 0; i < 3; ++i) {
        if (!(*it)[i].is_number()) Fail(component, key, "must be a list of three numbers");
        v[i] = (*it)[i].get<float>();
    }
    return v;
}

}  // namespace engine::physics_json
