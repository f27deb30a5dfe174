#include "engine/render/TrimmedQuad.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/render/ConvexTriangles.h"

namespace engine {

namespace {
// The eight outward directions of the octagon's sides, in texture space about the quad's centre.
std::array<glm::vec2, 8> SideDirections() {
    std::array<glm::vec2, 8> d;
    for (int k = 0; k < 8; ++k) {
        const float a = glm::radians(45.0f * static_cast<float>(k));
        d[k] = {std::cos(a), std::sin(a)};
    }
    return d;
}

// The part of a convex polygon on the inner side of the line dot(p, dir) = reach.
std::vector<glm::vec2> Clip(const std::vector<glm::vec2>& poly, glm::vec2 dir, float reach) {
    std::vector<glm::vec2> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float da = glm::dot(a, dir) - reach, db = glm::dot(b, dir) - reach;
        if (da <= 0.0f) out.push_back(a);
        if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f))
            out.push_back(a + (b - a) * (da / (da - db)));
    }
    return out;
}

}  // namespace

std::shared_ptr<Mesh> TrimmedQuad(const Texture& texture) {
    if (texture.SingleChannelData()) return nullptr;
    const int w = texture.Width(), h = texture.Height();
    const std::vector<uint8_t>& pixels = texture.Pixels();
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * h * 4) return nullptr;
    const std::array<glm::vec2, 8> dirs = SideDirections();
    std::array<float, 8> reach;
    reach.fill(-std::numeric_limits<float>::infinity());
    bool any = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] == 0) continue;
            any = true;
            // linear filtering reads a texel up to a texel's width from its centre: half a texel past its
            // edges
            const float u0 = (static_cast<float>(x) - 0.5f) / w - 0.5f,
                        u1 = (static_cast<float>(x) + 1.5f) / w - 0.5f;
            const float v0 = (static_cast<float>(y) - 0.5f) / h - 0.5f,
                        v1 = (static_cast<float>(y) + 1.5f) / h - 0.5f;
            for (const glm::vec2 c :
                 {glm::vec2(u0, v0), glm::vec2(u1, v0), glm::vec2(u1, v1), glm::vec2(u0, v1)})
                for (int k = 0; k < 8; ++k) reach[k] = std::max(reach[k], glm::dot(c, dirs[k]));
        }
    if (!any) return nullptr;
    std::vector<glm::vec2> poly = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (int k = 0; k < 8; ++k) poly = Clip(poly, dirs[k], reach[k]);
    // corners the clipping left on top of each other (a side cut to nothing) are one corner
    std::vector<glm::vec2> corners;
    for (const glm::vec2 p : poly)
        if (corners.empty() || glm::distance(p, corners.back()) > 1e-6f) corners.push_back(p);
    while (corners.size() > 1 && glm::distance(corners.front(), corners.back()) <= 1e-6f) corners.pop_back();
    if (corners.size() < 3) return nullptr;

    auto m = std::make_shared<Mesh>();
    for (const glm::vec2 p : corners)
        m->vertices.push_back({{p.x, 0.0f, p.y}, {0, 1, 0}, p + glm::vec2(0.5f)});
    // wound clockwise seen from above in x and z, as the quad's own triangles are
    const std::vector<uint32_t> triangles = ShortestEdgeTriangles(corners);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        m->indices.insert(m->indices.end(), {triangles[t], triangles[t + 2], triangles[t + 1]});
    m->MarkChanged();
    return m;
}

}  // namespace engine
