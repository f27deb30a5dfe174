#include "engine/render/ViewFrustum.h"

namespace engine {

ViewFrustum::ViewFrustum(const glm::mat4& viewProj) {
    // a clip-space point (x, y, z, w) is in view while -w <= x, y, z <= w; each bound is a plane in world
    // space
    const glm::mat4 m = glm::transpose(viewProj);
    for (int axis = 0; axis < 3; ++axis) {
        planes_[2 * axis] = m[3] + m[axis];
        planes_[2 * axis + 1] = m[3] - m[axis];
    }
    for (glm::vec4& p : planes_) {
        const float length = glm::length(glm::vec3(p));
        if (length > 0.0f) p /= length;
    }
}

bool ViewFrustum::Excludes(const glm::vec3& centre, float radius) const {
    for (const glm::vec4& p : planes_)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return true;
    return false;
}

}  // namespace engine
