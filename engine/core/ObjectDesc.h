// A parsed object tree (a template or a scene): what an object and its components are made of.
#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

struct ComponentDesc {
    std::string type;      // the registry name ("Ring")
    nlohmann::json props;  // handed to Component::Load
};

struct ObjectDesc {
    std::string name;
    std::string tag = "Untagged";
    bool active = true;
    glm::vec3 position{0.0f};
    glm::vec3 euler{0.0f};  // degrees, engine convention
    glm::vec3 scale{1.0f};
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
    std::string source;  // where a file gives it ("Prefabs/Ring.json:12:9"), for error messages
};

}  // namespace engine
