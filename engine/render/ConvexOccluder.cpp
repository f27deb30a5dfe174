#include "engine/render/ConvexOccluder.h"

#include <algorithm>

#include "engine/render/Mesh.h"

namespace engine {

namespace {

// How far beyond the screen's edge a cut by the near plane may lie and still be taken as off the screen.
constexpr float kCutMargin = 2.0f;

float Cross(glm::vec2 o, glm::vec2 a, glm::vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

}  // namespace

void ConvexOccluder::Set(const Mesh& mesh, const glm::mat4& model, const glm::mat4& viewProj, float depth,
                         glm::vec2 size) {
    points_.clear();
    outline_.clear();
    if (mesh.indices.size() / 3 > Mesh::kConvexCheckTriangles) return;  // hides nothing
    const glm::mat4 toClip = viewProj * model;
    auto toPixels = [&](const glm::vec4& c) { return (glm::vec2(c) / c.w * 0.5f + 0.5f) * size; };
    // The solid in front of the near plane is what GL draws of it: its corners there, and where its
    // edges cross the plane. Those crossings outline the cut, which must lie off the screen.
    glm::vec2 cutLo(1e30f), cutHi(-1e30f);
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        glm::vec4 corners[3];
        for (int k = 0; k < 3; ++k) {
            corners[k] = toClip * glm::vec4(mesh.vertices[mesh.indices[t + k]].position, 1.0f);
            if (corners[k].w > 0.0f && corners[k].z >= depth * corners[k].w) return;  // behind the sky
        }
        for (int k = 0; k < 3; ++k) {
            const glm::vec4 &a = corners[k], &b = corners[(k + 1) % 3];
            const float da = a.z + a.w, db = b.z + b.w;  // in front of the near plane while >= 0
            if (da >= 0.0f) points_.push_back(toPixels(a));
            if ((da >= 0.0f) != (db >= 0.0f)) {
                const glm::vec2 cut = toPixels(a + (b - a) * (da / (da - db)));
                points_.push_back(cut);
                cutLo = glm::min(cutLo, cut);
                cutHi = glm::max(cutHi, cut);
            }
        }
    }
    if (cutLo.x <= cutHi.x && cutLo.x < size.x + kCutMargin && cutHi.x > -kCutMargin &&
        cutLo.y < size.y + kCutMargin && cutHi.y > -kCutMargin) {
        points_.clear();
        return;
    }
    // the convex hull of the points, counter-clockwise (the monotone chain)
    std::sort(points_.begin(), points_.end(),
              [](glm::vec2 a, glm::vec2 b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    if (points_.size() < 3) return;
    for (int pass = 0; pass < 2; ++pass) {
        const size_t base = outline_.size();
        for (size_t n = 0; n < points_.size(); ++n) {
            const glm::vec2 p = pass == 0 ? points_[n] : points_[points_.size() - 1 - n];
            while (outline_.size() >= base + 2 &&
                   Cross(outline_[outline_.size() - 2], outline_.back(), p) <= 0.0f)
                outline_.pop_back();
            outline_.push_back(p);
        }
        outline_.pop_back();  // the other chain's first point
    }
    if (outline_.size() < 3) outline_.clear();
}

}  // namespace engine
