#include "engine/render/ConvexTriangles.h"

#include <limits>

namespace engine {

namespace {
void Emit(size_t i, size_t j, const std::vector<std::vector<size_t>>& split, std::vector<uint32_t>& out) {
    if (j < i + 2) return;
    const size_t k = split[i][j];
    out.insert(out.end(), {static_cast<uint32_t>(i), static_cast<uint32_t>(k), static_cast<uint32_t>(j)});
    Emit(i, k, split, out);
    Emit(k, j, split, out);
}
}  // namespace

std::vector<uint32_t> ShortestEdgeTriangles(const std::vector<glm::vec2>& corners) {
    const size_t n = corners.size();
    if (n < 3) return {};
    // the usual table over runs of corners: cost[i][j] is the shortest the inner edges of the polygon
    // i..j can be, not counting its own closing edge i-j
    std::vector<std::vector<float>> cost(n, std::vector<float>(n, 0.0f));
    std::vector<std::vector<size_t>> split(n, std::vector<size_t>(n, 0));
    // an edge between neighbouring corners is the polygon's own side, not an inner one
    auto chord = [&](size_t a, size_t b) {
        return b == a + 1 ? 0.0f : glm::distance(corners[a], corners[b]);
    };
    for (size_t len = 2; len < n; ++len)
        for (size_t i = 0; i + len < n; ++i) {
            const size_t j = i + len;
            cost[i][j] = std::numeric_limits<float>::infinity();
            for (size_t k = i + 1; k < j; ++k) {
                const float c = cost[i][k] + cost[k][j] + chord(i, k) + chord(k, j);
                if (c < cost[i][j]) {
                    cost[i][j] = c;
                    split[i][j] = k;
                }
            }
        }
    std::vector<uint32_t> out;
    out.reserve(3 * (n - 2));
    Emit(0, n - 1, split, out);
    return out;
}

}  // namespace engine
