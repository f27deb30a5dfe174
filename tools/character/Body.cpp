// The skeleton and the one skinned body over it. Limbs and torso are tubes swept along their joints, closed
// with round ends; every ring's weights blend from one joint to the next across each joint, so shoulders,
// elbows, hips and knees bend smoothly instead of as rigid pieces.
#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "tools/character/Skeleton.h"

namespace character {

const std::vector<Joint>& Skeleton() {
    static const std::vector<Joint> joints = [] {
        std::vector<Joint> j = {
            {"Hips", -1, {0, 0.95f, 0}}, {"Spine", 0, {0, 0.12f, 0}}, {"Chest", 1, {0, 0.16f, 0}},
            {"Neck", 2, {0, 0.20f, 0}},  {"Head", 3, {0, 0.08f, 0}},
        };
        for (int side = 0; side < 2; ++side) {
            const float x = side == 0 ? 1.0f : -1.0f;
            const std::string s = side == 0 ? ".L" : ".R";
            const int shoulder = static_cast<int>(j.size());
            j.push_back({"Shoulder" + s, 2, {0.07f * x, 0.15f, 0}});
            j.push_back({"UpperArm" + s, shoulder, {0.12f * x, 0, 0}});
            j.push_back({"LowerArm" + s, shoulder + 1, {0, -0.26f, 0}});
            j.push_back({"Hand" + s, shoulder + 2, {0, -0.24f, 0}});
        }
        for (int side = 0; side < 2; ++side) {
            const float x = side == 0 ? 1.0f : -1.0f;
            const std::string s = side == 0 ? ".L" : ".R";
            const int upper = static_cast<int>(j.size());
            j.push_back({"UpperLeg" + s, 0, {0.10f * x, -0.04f, 0}});
            j.push_back({"LowerLeg" + s, upper, {0, -0.42f, 0}});
            j.push_back({"Foot" + s, upper + 1, {0, -0.42f, 0}});
        }
        return j;
    }();
    return joints;
}

int JointIndex(const std::string& name) {
    const auto& s = Skeleton();
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i].name == name) return static_cast<int>(i);
    return -1;
}

std::vector<glm::vec3> BindPositions() {
    std::vector<glm::vec3> p;
    for (const Joint& j : Skeleton())
        p.push_back(j.parent < 0 ? j.offset : p[static_cast<size_t>(j.parent)] + j.offset);
    return p;
}

namespace {

constexpr int kAround = 16;  // vertices around a ring

float SmoothStep(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Weights along a chain of joints hanging down (or standing up) along y: joint k owns the stretch from
// its boundary to the next, and each boundary blends its two neighbours over `blend` either side.
struct Chain {
    std::vector<int> joints;
    std::vector<float> boundaries;  // y of the boundary between joints k and k+1, in the chain's order
    bool downwards;                 // the chain's joints follow each other down
    float blend;
};

using Weights = std::vector<std::pair<int, float>>;

Weights ChainWeights(const Chain& c, float y) {
    const float s = c.downwards ? -y : y;
    Weights w;
    float carried = 1.0f;  // the share left for this joint and those after it
    for (size_t k = 0; k < c.joints.size(); ++k) {
        float next = 0.0f;  // how far past the next boundary the point lies, 0 to 1
        if (k < c.boundaries.size()) {
            const float b = c.downwards ? -c.boundaries[k] : c.boundaries[k];
            next = SmoothStep(b - c.blend, b + c.blend, s);
        }
        const float mine = carried * (1.0f - next);
        if (mine > 1e-4f) w.push_back({c.joints[k], mine});
        carried *= next;
    }
    return w;
}

struct Builder {
    Body body;
    // The four strongest weights, normalised.
    static void Pack(Weights w, BodyVertex& v) {
        std::stable_sort(w.begin(), w.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        if (w.size() > 4) w.resize(4);
        float sum = 0.0f;
        for (const auto& p : w) sum += p.second;
        v.joints = glm::u16vec4(0);
        v.weights = glm::vec4(0.0f);
        for (size_t i = 0; i < w.size(); ++i) {
            v.joints[static_cast<int>(i)] = static_cast<uint16_t>(w[i].first);
            v.weights[static_cast<int>(i)] = w[i].second / sum;
        }
    }
    // Triangles wound counter-clockwise seen from outside: `inside` gives a point within the part near p.
    template <class Inside>
    void Triangle(uint32_t a, uint32_t b, uint32_t c, Inside&& inside) {
        const glm::vec3 pa = body.vertices[a].position, pb = body.vertices[b].position,
                        pc = body.vertices[c].position;
        const glm::vec3 n = glm::cross(pb - pa, pc - pa);
        const glm::vec3 centre = (pa + pb + pc) / 3.0f;
        if (glm::dot(n, centre - inside(centre)) < 0.0f) std::swap(b, c);
        body.indices.insert(body.indices.end(), {a, b, c});
    }
    // Smooth normals of the vertices from `first` on, from the faces from `firstIndex` on.
    void Normals(size_t first, size_t firstIndex) {
        for (size_t i = first; i < body.vertices.size(); ++i) body.vertices[i].normal = glm::vec3(0.0f);
        for (size_t i = firstIndex; i + 2 < body.indices.size(); i += 3) {
            BodyVertex& a = body.vertices[body.indices[i]];
            BodyVertex& b = body.vertices[body.indices[i + 1]];
            BodyVertex& c = body.vertices[body.indices[i + 2]];
            const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            a.normal += n;
            b.normal += n;
            c.normal += n;
        }
        for (size_t i = first; i < body.vertices.size(); ++i)
            body.vertices[i].normal = glm::normalize(body.vertices[i].normal);
    }

    // A tube along y at (x, z) from yTop down to yBottom, its cross-section an ellipse whose radii the
    // profile gives at each height, closed with round ends.
    template <class Profile>
    void Tube(float x, float z, float yTop, float yBottom, int rings, Profile&& radii, const Chain& chain) {
        const size_t first = body.vertices.size(), firstIndex = body.indices.size();
        std::vector<std::pair<float, glm::vec2>> stations;  // y and radii
        const glm::vec2 top = radii(yTop), bottom = radii(yBottom);
        constexpr int kCap = 4;
        for (int i = kCap; i >= 1; --i) {  // the upper round end
            const float phi = glm::half_pi<float>() * static_cast<float>(i) / kCap;
            stations.push_back({yTop + top.y * 0.8f * std::sin(phi), top * std::cos(phi)});
        }
        for (int i = 0; i <= rings; ++i) {
            const float y = yTop + (yBottom - yTop) * static_cast<float>(i) / static_cast<float>(rings);
            stations.push_back({y, radii(y)});
        }
        for (int i = 1; i <= kCap; ++i) {  // the lower round end
            const float phi = glm::half_pi<float>() * static_cast<float>(i) / kCap;
            stations.push_back({yBottom - bottom.y * 0.8f * std::sin(phi), bottom * std::cos(phi)});
        }
        for (const auto& [y, r] : stations) {
            for (int a = 0; a < kAround; ++a) {
                const float ang = glm::two_pi<float>() * static_cast<float>(a) / kAround;
                BodyVertex v;
                v.position = {x + r.x * std::cos(ang), y, z + r.y * std::sin(ang)};
                Pack(ChainWeights(chain, y), v);
                body.vertices.push_back(v);
            }
        }
        auto inside = [&](const glm::vec3& p) { return glm::vec3(x, p.y, z); };
        const auto ringCount = static_cast<uint32_t>(stations.size());
        const auto base = static_cast<uint32_t>(first);
        for (uint32_t i = 0; i + 1 < ringCount; ++i) {
            for (uint32_t a = 0; a < kAround; ++a) {
                const uint32_t b = (a + 1) % kAround;
                const uint32_t p0 = base + i * kAround + a, p1 = base + i * kAround + b;
                const uint32_t q0 = base + (i + 1) * kAround + a, q1 = base + (i + 1) * kAround + b;
                // The first and last rings have no width: their triangles towards the next ring are fans.
                if (i != 0) Triangle(p0, q0, p1, inside);
                if (i + 2 != ringCount) Triangle(p1, q0, q1, inside);
            }
        }
        Normals(first, firstIndex);
    }

    // An ellipsoid about `centre`, its weights by height.
    template <class WeightsAt>
    void Ellipsoid(glm::vec3 centre, glm::vec3 radii, int rings, WeightsAt&& weightsAt) {
        const size_t first = body.vertices.size(), firstIndex = body.indices.size();
        for (int i = 0; i <= rings; ++i) {
            const float theta = glm::pi<float>() * static_cast<float>(i) / static_cast<float>(rings);
            for (int a = 0; a < kAround; ++a) {
                const float ang = glm::two_pi<float>() * static_cast<float>(a) / kAround;
                BodyVertex v;
                v.position = centre + radii * glm::vec3(std::sin(theta) * std::cos(ang), std::cos(theta),
                                                        std::sin(theta) * std::sin(ang));
                Pack(weightsAt(v.position), v);
                body.vertices.push_back(v);
            }
        }
        auto inside = [&](const glm::vec3&) { return centre; };
        const auto base = static_cast<uint32_t>(first);
        for (uint32_t i = 0; i < static_cast<uint32_t>(rings); ++i) {
            for (uint32_t a = 0; a < kAround; ++a) {
                const uint32_t b = (a + 1) % kAround;
                const uint32_t p0 = base + i * kAround + a, p1 = base + i * kAround + b;
                const uint32_t q0 = base + (i + 1) * kAround + a, q1 = base + (i + 1) * kAround + b;
                if (i != 0) Triangle(p0, q0, p1, inside);
                if (i + 1 != static_cast<uint32_t>(rings)) Triangle(p1, q0, q1, inside);
            }
        }
        Normals(first, firstIndex);
    }
};

glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, float t) {
    return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace

Body BuildBody() {
    Builder b;
    const int hips = JointIndex("Hips"), spine = JointIndex("Spine"), chest = JointIndex("Chest"),
              neck = JointIndex("Neck"), head = JointIndex("Head");
    // The torso, from the hips up to the neck: wide at the chest, narrower at the waist.
    b.Tube(
        0.0f, 0.0f, 1.47f, 0.86f, 16,
        [](float y) {
            if (y > 1.30f) return Lerp({0.18f, 0.12f}, {0.07f, 0.065f}, (y - 1.30f) / 0.17f);
            if (y > 1.05f) return Lerp({0.145f, 0.10f}, {0.18f, 0.12f}, (y - 1.05f) / 0.25f);
            return Lerp({0.16f, 0.11f}, {0.145f, 0.10f}, (y - 0.86f) / 0.19f);
        },
        Chain{{hips, spine, chest, neck}, {1.04f, 1.22f, 1.42f}, false, 0.05f});
    // The head, its chin following the neck.
    b.Ellipsoid({0.0f, 1.64f, 0.01f}, {0.135f, 0.15f, 0.135f}, 12, [&](const glm::vec3& p) {
        const float t = SmoothStep(1.50f, 1.56f, p.y);
        return Weights{{neck, 1.0f - t}, {head, t}};
    });
    for (const char* side : {".L", ".R"}) {
        const float x = side[1] == 'L' ? 1.0f : -1.0f;
        const int shoulder = JointIndex(std::string("Shoulder") + side),
                  upperArm = JointIndex(std::string("UpperArm") + side),
                  lowerArm = JointIndex(std::string("LowerArm") + side),
                  hand = JointIndex(std::string("Hand") + side);
        // An arm hangs from the shoulder: its top rings share the chest's and the shoulder's motion.
        b.Tube(
            0.20f * x, 0.0f, 1.40f, 0.84f, 14,
            [](float y) {
                if (y > 1.12f) return Lerp({0.045f, 0.045f}, {0.058f, 0.056f}, (y - 1.12f) / 0.28f);
                return Lerp({0.04f, 0.036f}, {0.045f, 0.045f}, (y - 0.84f) / 0.28f);
            },
            Chain{{chest, shoulder, upperArm, lowerArm, hand}, {1.42f, 1.35f, 1.12f, 0.89f}, true, 0.045f});
        const int upperLeg = JointIndex(std::string("UpperLeg") + side),
                  lowerLeg = JointIndex(std::string("LowerLeg") + side),
                  foot = JointIndex(std::string("Foot") + side);
        b.Tube(
            0.10f * x, 0.0f, 0.92f, 0.10f, 16,
            [](float y) {
                if (y > 0.49f) return Lerp({0.06f, 0.06f}, {0.085f, 0.08f}, (y - 0.49f) / 0.43f);
                return Lerp({0.045f, 0.045f}, {0.06f, 0.06f}, (y - 0.10f) / 0.39f);
            },
            Chain{{hips, upperLeg, lowerLeg, foot}, {0.86f, 0.49f, 0.09f}, true, 0.05f});
        // The foot reaches forward from the ankle.
        b.Ellipsoid({0.10f * x, 0.045f, 0.04f}, {0.055f, 0.045f, 0.10f}, 8, [&](const glm::vec3& p) {
            const float t = SmoothStep(0.09f, 0.05f, p.y);
            return Weights{{lowerLeg, 1.0f - t}, {foot, t}};
        });
    }
    return b.body;
}

// The eyes: two small dark spheres on the face, carried by the head.
Body BuildEyes() {
    Builder b;
    const int head = JointIndex("Head");
    for (float x : {0.05f, -0.05f})
        b.Ellipsoid({x, 1.67f, 0.125f}, {0.022f, 0.03f, 0.015f}, 6, [&](const glm::vec3&) {
            return Weights{{head, 1.0f}};
        });
    return b.body;
}

}  // namespace character
