#include "engine/render/ConvexOccluder.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/render/Mesh.h"

namespace engine {

namespace {

glm::vec3 Unproject(const glm::mat4& inverseViewProj, glm::vec3 ndc) {
    const glm::vec4 p = inverseViewProj * glm::vec4(ndc, 1.0f);
    return glm::vec3(p) / p.w;
}

float Side(const glm::vec4& plane, const glm::vec3& p) {
    return glm::dot(glm::vec3(plane), p) + plane.w;
}

}  // namespace

void ConvexOccluder::Set(const Mesh& mesh, const glm::mat4& model, const glm::mat4& viewProj, float depth) {
    planes_.clear();
    corners_.clear();
    nearerThanDepth_ = false;
    if (mesh.indices.size() / 3 > Mesh::kConvexCheckTriangles) return;  // hides nothing
    glm::vec3 centroid(0.0f);
    for (const uint32_t i : mesh.indices) {
        corners_.push_back(glm::vec3(model * glm::vec4(mesh.vertices[i].position, 1.0f)));
        centroid += corners_.back();
    }
    centroid /= static_cast<float>(std::max<size_t>(corners_.size(), 1));
    for (size_t t = 0; t + 2 < corners_.size(); t += 3) {
        const glm::vec3 n = glm::cross(corners_[t + 1] - corners_[t], corners_[t + 2] - corners_[t]);
        const float length = glm::length(n);
        if (length <= 0.0f) continue;
        glm::vec3 out = n / length;
        // a mirroring transform turns the winding round: face away from the inside whatever it is
        if (glm::dot(out, centroid - corners_[t]) > 0.0f) out = -out;
        planes_.emplace_back(out, -glm::dot(out, corners_[t]));
    }
    nearerThanDepth_ = std::none_of(corners_.begin(), corners_.end(), [&](const glm::vec3& c) {
        const glm::vec4 clip = viewProj * glm::vec4(c, 1.0f);
        return clip.w > 0.0f && clip.z >= depth * clip.w;
    });
}

bool ConvexOccluder::Hides(const glm::mat4& inverseViewProj, glm::vec2 lo, glm::vec2 hi) const {
    if (planes_.empty() || !nearerThanDepth_) return false;
    // Nothing of it on the near plane behind the rectangle: then every ray through the rectangle that meets
    // the solid meets it beyond the near plane, and the pixels it covers there form one convex patch of
    // screen, since the solid is convex. The rectangle is hidden when its four corners are.
    // (clipping a polygon by a plane adds at most one corner)
    std::array<glm::vec3, 4 + Mesh::kConvexCheckTriangles> first, second;
    glm::vec3 *patch = first.data(), *kept = second.data();
    patch[0] = Unproject(inverseViewProj, {lo.x, lo.y, -1.0f});
    patch[1] = Unproject(inverseViewProj, {hi.x, lo.y, -1.0f});
    patch[2] = Unproject(inverseViewProj, {hi.x, hi.y, -1.0f});
    patch[3] = Unproject(inverseViewProj, {lo.x, hi.y, -1.0f});
    // touching, give or take rounding, counts as meeting it
    const float slack = 1e-3f * glm::length(patch[2] - patch[0]);
    size_t count = 4;
    for (const glm::vec4& plane : planes_) {
        // the part of the patch inside this face's plane
        size_t keptCount = 0;
        for (size_t i = 0; i < count; ++i) {
            const glm::vec3 &a = patch[i], &b = patch[(i + 1) % count];
            const float sa = Side(plane, a) - slack, sb = Side(plane, b) - slack;
            if (sa <= 0.0f) kept[keptCount++] = a;
            if ((sa <= 0.0f) != (sb <= 0.0f)) kept[keptCount++] = a + (b - a) * (sa / (sa - sb));
        }
        std::swap(patch, kept);
        count = keptCount;
        if (count == 0) break;
    }
    if (count != 0) return false;
    for (const glm::vec2 corner : {lo, glm::vec2(hi.x, lo.y), hi, glm::vec2(lo.x, hi.y)}) {
        // the ray from the near plane to the far one, clipped by every face's plane
        const glm::vec3 from = Unproject(inverseViewProj, {corner, -1.0f});
        const glm::vec3 along = Unproject(inverseViewProj, {corner, 1.0f}) - from;
        float enter = 0.0f, leave = 1.0f;
        for (const glm::vec4& plane : planes_) {
            const float start = Side(plane, from), rate = glm::dot(glm::vec3(plane), along);
            if (rate == 0.0f) {
                if (start > 0.0f) return false;
                continue;
            }
            const float t = -start / rate;
            if (rate < 0.0f)
                enter = std::max(enter, t);
            else
                leave = std::min(leave, t);
            if (enter > leave) return false;
        }
    }
    return true;
}

}  // namespace engine
