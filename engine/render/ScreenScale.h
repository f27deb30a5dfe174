// How large things look from the camera of the frame being drawn: enough to tell how many pixels a
// sphere's outline spans, by which round meshes pick the version fit for their size.
#pragma once

#include <cmath>
#include <glm/glm.hpp>

namespace engine {

struct ScreenScale {
    glm::vec3 cameraPos{0.0f};
    glm::vec3 cameraForward{0.0f, 0.0f, -1.0f};  // unit: a point's depth is its offset along it
    float pixelsPerUnit = 0.0f;                  // pixels one world unit spans at depth 1

    // The radius in pixels of the outline of a sphere of `radius` about `centre`, seen from the camera:
    // radius / sqrt(depth² - radius²) times pixelsPerUnit. Negative for a sphere behind the camera's plane
    // or holding the camera, which has no outline.
    float OutlineRadius(const glm::vec3& centre, float radius) const {
        const float depth = glm::dot(centre - cameraPos, cameraForward);
        const float seen = depth * depth - radius * radius;
        return depth > 0.0f && seen > 1e-6f ? radius * pixelsPerUnit / std::sqrt(seen) : -1.0f;
    }
};

}  // namespace engine
