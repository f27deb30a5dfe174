#include "engine/render/TracedShape.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/render/Mesh.h"

namespace engine {

namespace {
// Its corners are only numbers, 0 to 7, which the vertex stage places round the pipe's outline.
std::shared_ptr<const Mesh> CornerOctagon() {
    auto m = std::make_shared<Mesh>();
    for (int k = 0; k < 8; ++k)
        m->vertices.push_back({{static_cast<float>(k), 0.0f, 0.0f}, {0, 0, 1}, {0, 0}});
    for (uint32_t k = 1; k + 1 < 8; ++k) m->indices.insert(m->indices.end(), {0u, k, k + 1});
    m->MarkChanged();
    return m;
}

// Corners enough round the ring that the band's straight edges stay close to its round outline, and few
// enough that its triangles stay big.
constexpr int kBandSegments = 16;

std::shared_ptr<const Mesh> CentreLineBand(float major, float minor, float minAxisCosine) {
    auto m = std::make_shared<Mesh>();
    const float step = glm::two_pi<float>() / static_cast<float>(kBandSegments);
    // Between two corners the centre line bows out from the straight edge by this much, and the outline a
    // tube's radius beyond it bows further where the centre line curves tightly on the screen: seen at the
    // steepest angle the torus is traced at, the tightest curve's radius is major times the cosine squared.
    const float tightest = major * minAxisCosine * minAxisCosine;
    const float bow = major * (1.0f - std::cos(0.5f * step)) * (1.0f + minor / tightest);
    for (int k = 0; k < kBandSegments; ++k) {
        const float a = step * static_cast<float>(k);
        const glm::vec3 along(-std::sin(a), 0.0f, std::cos(a));
        const glm::vec3 centre = major * glm::vec3(std::cos(a), 0.0f, std::sin(a));
        m->vertices.push_back({centre, along, {-1.0f, 0.0f}});
        m->vertices.push_back({centre, along, {1.0f, bow}});
    }
    for (uint32_t k = 0; k < static_cast<uint32_t>(kBandSegments); ++k) {
        const uint32_t in0 = 2 * k, in1 = 2 * ((k + 1) % kBandSegments);
        m->indices.insert(m->indices.end(), {in0, in0 + 1, in1 + 1, in0, in1 + 1, in1});
    }
    m->MarkChanged();
    return m;
}
}  // namespace

TracedShape TracedTorus(float major, float minor) {
    // Seen from further off its axis than this, the band's straight edges would need to reach out much
    // further at the ends of the outline, where it curves the most.
    constexpr float kMinAxisCosine = 0.55f;
    return {TracedShape::Kind::Torus,
            {major, minor, 0.0f},
            kMinAxisCosine,
            {major + minor, minor, major + minor},
            CentreLineBand(major, minor, kMinAxisCosine)};
}

TracedShape TracedPipe(float thickness) {
    constexpr float kOuter = 0.5f, kHalfHeight = 0.5f;
    return {TracedShape::Kind::Pipe,
            {kOuter, kOuter - thickness, kHalfHeight},
            0.0f,
            {kOuter, kHalfHeight, kOuter},
            CornerOctagon()};
}

}  // namespace engine
