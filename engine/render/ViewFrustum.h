// The six planes of what a camera sees, taken from its view-projection matrix, to leave out of a frame the
// meshes that lie wholly outside them: a mesh behind the camera still costs its vertices and its clipping.
#pragma once

#include <array>
#include <glm/glm.hpp>

namespace engine {

class ViewFrustum {
public:
    ViewFrustum() = default;
    explicit ViewFrustum(const glm::mat4& viewProj);

    // Whether a sphere lies wholly outside one of the planes, so that nothing of it can be drawn. A sphere
    // that only touches the view, or holds it, is not outside.
    bool Excludes(const glm::vec3& centre, float radius) const;

private:
    // each plane's normal points into the view and is of unit length: dot(n, p) + w is p's distance inside
    std::array<glm::vec4, 6> planes_{};
};

}  // namespace engine
