// A closed convex mesh placed in the world, seen from the camera: whether it hides a whole rectangle of
// the screen, so that what would lie behind it there (the sky) need not be drawn at all.
#pragma once

#include <glm/glm.hpp>
#include <vector>

namespace engine {

class Mesh;

class ConvexOccluder {
public:
    // `mesh` must be ClosedConvex(); it is seen through `viewProj`, and what it hides is what it would
    // hide of things drawn at the normalised device depth `depth`. Keeps what it needs of the mesh, so it
    // may be reused for another.
    void Set(const Mesh& mesh, const glm::mat4& model, const glm::mat4& viewProj, float depth);

    // Whether every pixel whose centre lies in the rectangle [lo, hi] of normalised device coordinates shows
    // this solid. Answers false when unsure: when part of the solid lies at Set's depth or beyond, or the
    // near plane cuts it behind the rectangle.
    bool Hides(const glm::mat4& inverseViewProj, glm::vec2 lo, glm::vec2 hi) const;

private:
    std::vector<glm::vec4> planes_;   // world space, facing out: inside where dot(xyz, p) + w <= 0
    std::vector<glm::vec3> corners_;  // world space; only Set reads them, kept to reuse the storage
    bool nearerThanDepth_ = false;    // all of it: whichever of its faces are drawn, none is lost behind
};

}  // namespace engine
