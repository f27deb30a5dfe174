// The scene's look beyond its objects: linear fog and the sky material; a component sets them from a file.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"

namespace engine {

class RenderSettings : public SceneService {
public:
    explicit RenderSettings(Scene& /*scene*/) {}

    bool fog = false;
    glm::vec4 fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;

    // The sky drawn behind everything; null draws the camera's background colour instead. The scene's own
    // instance, so changing its colours changes only this scene.
    std::shared_ptr<Material> skybox;
    // A fresh "Sky" material when none is set yet, so code may colour the sky at any time.
    Material& Skybox() {
        if (!skybox) skybox = std::make_shared<Material>("Sky");
        return *skybox;
    }
};

// Fills the scene's render settings when it is created:
// {"fog":true, "fogColor":[…], "fogStart":75, "fogEnd":400, "skybox":"Materials/Sky"}
// Created before other components, so those may change the settings in their own Awake.
class RenderEnvironment : public Component {
public:
    void Load(const nlohmann::json& props) override;
    void Awake() override;

private:
    nlohmann::json props_;
    std::shared_ptr<const Material> sky_;  // the file's sky material, copied into the settings on Awake
};

}  // namespace engine
