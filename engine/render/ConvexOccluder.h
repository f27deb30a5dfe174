// A closed convex mesh placed in the world, seen from the camera: the outline of the pixels it covers,
// so that what would lie behind it there (the sky) need not be drawn at all.
#pragma once

#include <glm/glm.hpp>
#include <span>
#include <vector>

namespace engine {

class Mesh;

class ConvexOccluder {
public:
    // `mesh` must be ClosedConvex(); it is seen through `viewProj` on a screen of `size` pixels, and what it
    // hides is what it would hide of things drawn at the normalised device depth `depth`. Keeps what it
    // needs of the mesh, so it may be reused for another.
    void Set(const Mesh& mesh, const glm::mat4& model, const glm::mat4& viewProj, float depth,
             glm::vec2 size);

    // The pixels its faces cover, in pixels with y up: a convex outline, counter-clockwise. Empty when
    // unsure: when part of it lies at Set's depth or beyond, or the near plane cuts it open where the
    // screen shows (there the view passes into it, and its inside faces are not drawn).
    std::span<const glm::vec2> Outline() const { return outline_; }

private:
    std::vector<glm::vec2> points_;  // what lies in front of the near plane, projected; kept for its storage
    std::vector<glm::vec2> outline_;
};

}  // namespace engine
