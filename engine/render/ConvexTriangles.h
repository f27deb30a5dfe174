// Cutting a flat convex polygon into triangles for a rasteriser that shades pixels in blocks: the blocks
// along an edge two triangles share are shaded for both, so the cut with the shortest inner edges costs
// least (a fan from one corner crowds every edge into that corner).
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

// Indices into `corners` (a convex polygon, in order around it), three a triangle, each triangle turning
// the way the corners do, whose inner edges are together the shortest. Nothing for fewer than 3 corners.
std::vector<uint32_t> ShortestEdgeTriangles(const std::vector<glm::vec2>& corners);

}  // namespace engine
