// A closed convex mesh placed in the world, seen from the camera: whether it hides a whole rectangle of
// the screen, so that what would lie behind it there (the sky) need not be drawn at all.
#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Mesh;

class ConvexOccluder {
public:
    // `mesh` must be ClosedConvex(). Keeps what it needs of it, so it may be reused for another mesh.
    void Set(const Mesh& mesh, const glm::mat4& model);

    // Whether every pixel whose centre lies in the rectangle [lo, hi] of normalised device coordinates shows
    // this solid, drawn through `viewProj`, nearer than the normalised device depth `depth`. Answers false
    // when unsure: when part of the solid lies at that depth or beyond, or the near plane cuts it there.
    bool Hides(const glm::mat4& viewProj, const glm::mat4& inverseViewProj, glm::vec2 lo, glm::vec2 hi,
               float depth) const;

private:
    std::vector<glm::vec4> planes_;   // world space, facing out: inside where dot(xyz, p) + w <= 0
    std::vector<glm::vec3> corners_;  // world space
};

}  // namespace engine
