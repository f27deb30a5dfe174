/*
 * Maps world points to screen pixels and back for a camera whose settings come from JSON, picks
 * the camera a scene is seen through, and reads a directional light. Going to the screen, a point
 * passes through the view matrix, the projection and the divide by w. The way back rebuilds the
 * view-space point from the field of view by hand, so a change to the projection must be made in
 * both. The pixel size comes from the scene's Screen service unless the caller passes one.
 */
#include "engine/render/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/JsonMath.h"

namespace engine {

void Camera::Load(const nlohmann::json& p) {
    fieldOfView = ReadOr(p, "fieldOfView", fieldOfView, ReadFloat);
    nearClip = ReadOr(p, "near", nearClip, ReadFloat);
    farClip = ReadOr(p, "far", farClip, ReadFloat);
    depth = ReadOr(p, "depth", depth, ReadFloat);
    backgroundColor = ReadOr(p, "background", backgroundColor, ReadColor);
}

glm::mat4 Camera::ViewMatrix() const {
    // The screen shows the camera's own axes: Right() to the right, Up() up, Forward() into the screen.
    // Our transforms keep that reading for every object, so the view is a mirror of GL's right-handed
    // look-at; the renderer flips its front-face winding to match.
    const Transform& t = GetTransform();
    const glm::vec3 eye = t.Position(), r = t.Right(), u = t.Up(), f = t.Forward();
    glm::mat4 v(1.0f);
    // glm indexes column first, so these lines fill rows with the camera's axes. Forward is
    // negated: a point 5 units ahead gets view z = -5.
    v[0][0] = r.x, v[1][0] = r.y, v[2][0] = r.z;
    v[0][1] = u.x, v[1][1] = u.y, v[2][1] = u.z;
    v[0][2] = -f.x, v[1][2] = -f.y, v[2][2] = -f.z;
    v[3][0] = -glm::dot(r, eye), v[3][1] = -glm::dot(u, eye), v[3][2] = glm::dot(f, eye);
    return v;
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
    return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

glm::vec2 Camera::PixelSize() const {
    Screen& s = GetScene().Service<Screen>();
    return {static_cast<float>(s.Width()), static_cast<float>(s.Height())};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    return WorldToScreenPoint(world, PixelSize());
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, glm::vec2 size) const {
    const glm::vec4 view = ViewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(size.x / size.y) * view;
    // A point in the camera's own plane has w = 0, which would divide by zero. Behind the camera w
    // is negative and x and y come out mirrored, so check that the returned z is positive before
    // using them.
    const float w = clip.w != 0.0f ? clip.w : 1e-6f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    return {(ndc.x * 0.5f + 0.5f) * size.x, (ndc.y * 0.5f + 0.5f) * size.y, -view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
    const glm::vec2 size = PixelSize();
    const glm::vec2 ndc = glm::vec2(screen) / size * 2.0f - 1.0f;
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float aspect = size.x / size.y;
    // Half the view's height at distance z is tanHalf * z: at 60 degrees and z = 10, the top edge
    // lies 5.77 units up.
    const glm::vec3 view(ndc.x * tanHalf * aspect * screen.z, ndc.y * tanHalf * screen.z, -screen.z);
    return glm::vec3(glm::inverse(ViewMatrix()) * glm::vec4(view, 1.0f));
}

Camera* Camera::Main(const Scene& scene) {
    Camera* tagged = nullptr;
    Camera* best = nullptr;
    // asked every frame: the walk builds no list
    scene.ForEachObject([&](Object& o) {
        if (tagged != nullptr || !o.ActiveInHierarchy()) return;
        o.ForEachComponent<Camera>([&](Camera& c) {
            if (tagged != nullptr || !c.Enabled()) return;
            if (o.CompareTag("MainCamera")) tagged = &c;
            // The strict comparison keeps the first camera met when depths tie. With no enabled
            // camera on an active object the result is null.
            if (best == nullptr || c.depth < best->depth) best = &c;
        });
    });
    return tagged != nullptr ? tagged : best;
}

void Light::Load(const nlohmann::json& p) {
    color = glm::vec3(ReadOr(p, "color", glm::vec4(color, 1.0f), ReadColor));
    intensity = ReadOr(p, "intensity", intensity, ReadFloat);
}

glm::vec3 Light::Direction() const {
    return glm::normalize(GetTransform().Forward());
}

}  // namespace engine
