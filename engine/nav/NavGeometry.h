// A triangle soup handed to the nav-mesh build: walkable floors and the obstacles that carve them.
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

struct NavGeometry {
    std::vector<float> vertices;    // x, y, z per vertex, world space
    std::vector<int> triangles;     // three vertex indices per triangle, counter-clockwise seen from above
    std::vector<uint8_t> walkable;  // per triangle: 1 may be walked on (if flat enough), 0 blocks

    // Adds the twelve triangles of a box given by its local-to-world matrix over the unit cube [-0.5, 0.5]³.
    void AddBox(const glm::mat4& boxToWorld, bool isWalkable);
    size_t TriangleCount() const { return walkable.size(); }
};

}  // namespace engine
