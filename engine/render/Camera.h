// A perspective camera: view and projection matrices, and projection of world points to screen pixels.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class Camera : public Component {
public:
    // {"fieldOfView":60, "near":0.3, "far":1000, "background":[r,g,b,a], "depth":0}
    void Load(const nlohmann::json& props) override;

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    glm::vec4 backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    // Cameras draw in increasing depth; the lowest is the main one when none is tagged "MainCamera".
    float depth = 0.0f;

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;

    // The point's position on the screen in pixels (origin bottom left, x right, y up) and, in z, its
    // distance in front of the camera in world units. Uses the screen's render size.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
    // The inverse: a screen point at z world units in front of the camera.
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
    glm::vec2 PixelSize() const;

    // The camera the game looks through: the active one tagged "MainCamera", else the one of lowest depth.
    static Camera* Main(const Scene& scene);
};

// The one directional light of the scene: it shines along the object's forward axis.
class Light : public Component {
public:
    // {"color":[r,g,b], "intensity":1}
    void Load(const nlohmann::json& props) override;
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    glm::vec3 Direction() const;
};

}  // namespace engine
