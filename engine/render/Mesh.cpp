#include "engine/render/Mesh.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <string>
#include <utility>

#include "engine/render/ConvexTriangles.h"
#include "engine/render/GL.h"

namespace engine {

void BindVertexLayout() {
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
}

namespace {
uint64_t NextVersion() {
    static uint64_t counter = 0;
    return ++counter;
}

// Closed: every edge between two corner positions is walked as often one way as the other, so no face's
// edge is left open (faces of a flat-shaded box share positions, not vertices). Convex with volume: the
// corners' centroid lies strictly behind every face, and no corner in front of any.
bool IsClosedConvex(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices) {
    const size_t triangles = indices.size() / 3;
    if (indices.size() % 3 != 0 || triangles < 4 || triangles > Mesh::kConvexCheckTriangles) return false;
    for (const uint32_t i : indices)
        if (i >= vertices.size()) return false;
    auto at = [&](size_t k) { return vertices[indices[k]].position; };
    // closed when the edges walked one way, sorted, are the edges walked the other way, sorted
    using Edge = std::array<float, 6>;
    std::vector<Edge> forth, back;
    for (size_t t = 0; t < indices.size(); t += 3)
        for (size_t e = 0; e < 3; ++e) {
            const glm::vec3 a = at(t + e), b = at(t + (e + 1) % 3);
            forth.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
            back.push_back({b.x, b.y, b.z, a.x, a.y, a.z});
        }
    std::sort(forth.begin(), forth.end());
    std::sort(back.begin(), back.end());
    if (forth != back) return false;

    glm::vec3 lo = at(0), hi = at(0), centroid(0.0f);
    for (size_t k = 0; k < indices.size(); ++k) {
        lo = glm::min(lo, at(k));
        hi = glm::max(hi, at(k));
        centroid += at(k);
    }
    centroid /= static_cast<float>(indices.size());
    const float tolerance = 1e-5f * std::max(glm::length(hi - lo), 1e-30f);
    for (size_t t = 0; t < indices.size(); t += 3) {
        const glm::vec3 a = at(t), n = glm::cross(at(t + 1) - a, at(t + 2) - a);
        const float length = glm::length(n);
        if (length <= tolerance * tolerance) continue;  // a sliver has no plane of its own
        glm::vec3 out = n / length;
        if (glm::dot(out, centroid - a) > 0.0f) out = -out;
        if (glm::dot(out, centroid - a) > -tolerance) return false;  // flat: no inside to speak of
        for (size_t k = 0; k < indices.size(); ++k)
            if (glm::dot(out, at(k) - a) > tolerance) return false;
    }
    return true;
}
}  // namespace

GpuMesh::~GpuMesh() {
    Release();
}

void GpuMesh::Release() {
    if (vao != 0 && generation == LiveGlGeneration()) {
        glDeleteVertexArrays(1, &vao);
        glDeleteBuffers(1, &vbo);
        glDeleteBuffers(1, &ebo);
        if (skinVbo != 0) glDeleteBuffers(1, &skinVbo);
    }
    vao = vbo = ebo = skinVbo = 0;
    uploadedVersion = 0;
    vertexCapacity = indexCapacity = 0;
}

void Mesh::MarkChanged() {
    version_ = NextVersion();
    lods_ = {};  // made for the geometry as it was
    traced_ = {};
}

void Mesh::SetLods(float boundingRadius, std::vector<Lod> lods) {
    std::sort(lods.begin(), lods.end(), [](const Lod& a, const Lod& b) { return a.maxPixels > b.maxPixels; });
    lods_.finestFirst = std::move(lods);
    lods_.radius = boundingRadius;
}

const Mesh& Mesh::ForScreenRadius(float pixels) const {
    const Mesh* best = this;
    for (const Lod& lod : lods_.finestFirst) {
        if (pixels > lod.maxPixels) break;
        best = lod.mesh.get();
    }
    return *best;
}

bool Mesh::FlatFaces() const {
    if (flatCheckedVersion_ == version_) return flatFaces_;
    flatCheckedVersion_ = version_;
    flatFaces_ = !indices.empty();
    for (size_t i = 0; flatFaces_ && i + 2 < indices.size(); i += 3) {
        const glm::vec3& n = vertices[indices[i]].normal;
        for (size_t k = 1; k < 3; ++k)
            if (glm::any(glm::greaterThan(glm::abs(vertices[indices[i + k]].normal - n), glm::vec3(1e-6f))))
                flatFaces_ = false;
    }
    return flatFaces_;
}

bool Mesh::ClosedConvex() const {
    if (convexCheckedVersion_ == version_) return closedConvex_;
    convexCheckedVersion_ = version_;
    closedConvex_ = IsClosedConvex(vertices, indices);
    return closedConvex_;
}

glm::vec3 Mesh::BoundsMin() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    glm::vec3 m = vertices[0].position;
    for (const Vertex& v : vertices) m = glm::min(m, v.position);
    return m;
}

glm::vec3 Mesh::BoundsMax() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    glm::vec3 m = vertices[0].position;
    for (const Vertex& v : vertices) m = glm::max(m, v.position);
    return m;
}

float Mesh::BoundingRadius() const {
    if (radiusVersion_ == version_) return radius_;
    radiusVersion_ = version_;
    float squared = 0.0f;
    for (const Vertex& v : vertices) squared = std::max(squared, glm::dot(v.position, v.position));
    radius_ = std::sqrt(squared);
    return radius_;
}

void Mesh::RecalculateNormals() {
    for (Vertex& v : vertices) v.normal = glm::vec3(0.0f);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        Vertex& a = vertices[indices[i]];
        Vertex& b = vertices[indices[i + 1]];
        Vertex& c = vertices[indices[i + 2]];
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (Vertex& v : vertices) {
        const float len = glm::length(v.normal);
        v.normal = len > 1e-12f ? v.normal / len : glm::vec3(0, 1, 0);
    }
    MarkChanged();
}

uint32_t Mesh::Bind() const {
    if (version_ == 0) const_cast<Mesh*>(this)->MarkChanged();
    GpuMesh& g = gpu_;
    if (g.vao != 0 && g.generation != LiveGlGeneration()) {
        g.vao = g.vbo = g.ebo = g.skinVbo = 0;  // made in a context that is gone: its names died with it
        g.uploadedVersion = 0;
        g.vertexCapacity = g.indexCapacity = 0;
    }
    if (g.vao == 0) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
        g.generation = LiveGlGeneration();
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        BindVertexLayout();
    } else {
        glBindVertexArray(g.vao);
    }
    if (g.uploadedVersion != version_) {
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        const auto vbytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
        if (vertices.size() > g.vertexCapacity) {
            glBufferData(GL_ARRAY_BUFFER, vbytes, vertices.data(), GL_DYNAMIC_DRAW);
            g.vertexCapacity = vertices.size();
        } else if (vbytes > 0) {
            glBufferSubData(GL_ARRAY_BUFFER, 0, vbytes, vertices.data());
        }
        const auto ibytes = static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t));
        if (indices.size() > g.indexCapacity) {
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, ibytes, indices.data(), GL_DYNAMIC_DRAW);
            g.indexCapacity = indices.size();
        } else if (ibytes > 0) {
            glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, ibytes, indices.data());
        }
        if (Skinned()) {
            // Joints and weights go in a buffer of their own: meshes without a skin stay as they are.
            if (g.skinVbo == 0) {
                glGenBuffers(1, &g.skinVbo);
                glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
                glEnableVertexAttribArray(3);
                glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec4), nullptr);
                glEnableVertexAttribArray(4);
                glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, 2 * sizeof(glm::vec4),
                                      reinterpret_cast<void*>(sizeof(glm::vec4)));
            }
            std::vector<glm::vec4> skin;
            skin.reserve(2 * vertices.size());
            for (size_t i = 0; i < vertices.size(); ++i) {
                skin.push_back(skinJoints[i]);
                skin.push_back(i < skinWeights.size() ? skinWeights[i] : glm::vec4(1, 0, 0, 0));
            }
            glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(skin.size() * sizeof(glm::vec4)),
                         skin.data(), GL_STATIC_DRAW);
        }
        g.uploadedVersion = version_;
    }
    return g.vao;
}

// ---------------------------------------------------------------- primitives

namespace {
constexpr float kPi = glm::pi<float>();

void AddQuadIndices(Mesh& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    // a-b-c-d counter-clockwise seen from the front
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A surface of revolution about y: `profile` gives (radius, height, normal in the radial plane) per step.
struct ProfilePoint {
    float radius, y;
    glm::vec2 normal;  // (radial, y)
    float v;
};
void Revolve(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        const float ca = std::cos(a), sa = std::sin(a);
        for (const ProfilePoint& p : profile) {
            Vertex v;
            v.position = {p.radius * ca, p.y, p.radius * sa};
            v.normal = glm::normalize(glm::vec3(p.normal.x * ca, p.normal.y, p.normal.x * sa) +
                                      glm::vec3(0, 1e-9f, 0));
            v.uv = {static_cast<float>(s) / static_cast<float>(segments), p.v};
            m.vertices.push_back(v);
        }
    }
    const auto rows = static_cast<uint32_t>(profile.size());
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
        for (uint32_t r = 0; r + 1 < rows; ++r) {
            const uint32_t a = base + s * rows + r, b = base + (s + 1) * rows + r;
            // the profile runs bottom to top; winding faces the profile's normal side
            AddQuadIndices(m, a, a + 1, b + 1, b);
        }
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Sphere(int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    std::vector<ProfilePoint> profile;
    for (int r = 0; r <= rings; ++r) {
        const float phi = -0.5f * kPi + kPi * static_cast<float>(r) / static_cast<float>(rings);
        const float c = std::cos(phi), s = std::sin(phi);
        profile.push_back({0.5f * c, 0.5f * s, {c, s}, static_cast<float>(r) / static_cast<float>(rings)});
    }
    Revolve(*m, profile, segments);
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::Torus(float major, float minor, int segments, int sides) {
    auto m = std::make_shared<Mesh>();
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= sides; ++i) {
        // start at the inside bottom and go round outwards, so the winding faces out
        const float t = -kPi + 2.0f * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float c = std::cos(t), s = std::sin(t);
        profile.push_back(
            {major - minor * c, -minor * s, {-c, -s}, static_cast<float>(i) / static_cast<float>(sides)});
    }
    Revolve(*m, profile, segments);
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::Tube(float thickness, int segments) {
    auto m = std::make_shared<Mesh>();
    const float ro = 0.5f, ri = 0.5f - thickness;
    // outer wall, top rim, inner wall, bottom rim: each with its own flat normals
    Revolve(*m, {{ro, -0.5f, {1, 0}, 0}, {ro, 0.5f, {1, 0}, 1}}, segments);
    Revolve(*m, {{ro, 0.5f, {0, 1}, 0}, {ri, 0.5f, {0, 1}, 1}}, segments);
    Revolve(*m, {{ri, 0.5f, {-1, 0}, 0}, {ri, -0.5f, {-1, 0}, 1}}, segments);
    Revolve(*m, {{ri, -0.5f, {0, -1}, 0}, {ro, -0.5f, {0, -1}, 1}}, segments);
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::Box() {
    auto m = std::make_shared<Mesh>();
    const glm::vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : normals) {
        // two axes spanning the face, chosen so u × v = n
        const glm::vec3 u = std::abs(n.y) > 0.5f ? glm::vec3(1, 0, 0) : glm::vec3(-n.z, 0, n.x);
        const glm::vec3 v = glm::cross(n, u);
        const auto base = static_cast<uint32_t>(m->vertices.size());
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const glm::vec2& c : corners) {
            Vertex vert;
            vert.position = 0.5f * (n + c.x * u + c.y * v);
            vert.normal = n;
            vert.uv = 0.5f * (c + glm::vec2(1));
            m->vertices.push_back(vert);
        }
        // check the winding against the normal once, so every face is front-facing from outside
        const glm::vec3 e = glm::cross(m->vertices[base + 1].position - m->vertices[base].position,
                                       m->vertices[base + 2].position - m->vertices[base].position);
        if (glm::dot(e, n) > 0)
            AddQuadIndices(*m, base, base + 1, base + 2, base + 3);
        else
            AddQuadIndices(*m, base, base + 3, base + 2, base + 1);
    }
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::Quad() {
    auto m = std::make_shared<Mesh>();
    const glm::vec2 corners[4] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const glm::vec2& c : corners)
        m->vertices.push_back({{c.x, 0.0f, c.y}, {0, 1, 0}, c + glm::vec2(0.5f)});
    // seen from above (+y), x right and z towards the viewer's bottom: 0,3,2,1 is counter-clockwise
    AddQuadIndices(*m, 0, 3, 2, 1);
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::Disc(int segments) {
    auto m = std::make_shared<Mesh>();
    std::vector<glm::vec2> rim;
    for (int s = 0; s < segments; ++s) {
        const float a = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
        rim.push_back(0.5f * glm::vec2(std::cos(a), std::sin(a)));
        m->vertices.push_back({{rim.back().x, 0, rim.back().y}, {0, 1, 0}, rim.back() + glm::vec2(0.5f)});
    }
    // no centre to fan from: a fan shades the blocks at its centre once for every triangle
    const std::vector<uint32_t> triangles = ShortestEdgeTriangles(rim);
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)  // the rim turns the other way seen from above
        m->indices.insert(m->indices.end(), {triangles[t], triangles[t + 2], triangles[t + 1]});
    m->MarkChanged();
    return m;
}

std::shared_ptr<Mesh> Mesh::FlatRing(float hole, int segments) {
    auto m = std::make_shared<Mesh>();
    // from the rim in to the hole, so the band faces up
    Revolve(*m, {{0.5f, 0.0f, {0, 1}, 0}, {0.5f * hole, 0.0f, {0, 1}, 1}}, segments);
    m->MarkChanged();
    return m;
}

namespace {
// How many pixels a circle of `segments` sides can span before its corners stray a pixel from the circle.
float RadiusWithinAPixel(int segments) {
    return 1.0f / (1.0f - std::cos(kPi / static_cast<float>(segments)));
}

// Coarser versions of a round mesh whose outline is shaped by two segment counts, each keeping it within a
// pixel up to the on-screen radius its limit gives. Every size at which either count may drop gets a
// version with both counts at the fewest that size allows, from `coarsest` up to the counts of the mesh
// itself (drawn whole beyond the finest version's size), so neither count is ever finer than it needs be.
template <class Limit1, class Limit2, class Make>
std::vector<Mesh::Lod> CoarserVersions(std::pair<int, int> coarsest, std::pair<int, int> full, Limit1 limit1,
                                       Limit2 limit2, Make make) {
    auto fewest = [](int from, int to, float pixels, const auto& limit) {
        for (int n = from; n < to; ++n)
            if (limit(n) >= pixels) return n;
        return to;
    };
    const float finest = std::min(limit1(full.first), limit2(full.second));
    std::vector<float> sizes;
    for (int n = coarsest.first; n <= full.first; ++n) sizes.push_back(limit1(n));
    for (int n = coarsest.second; n <= full.second; ++n) sizes.push_back(limit2(n));
    std::sort(sizes.begin(), sizes.end());
    std::vector<Mesh::Lod> lods;
    std::pair<int, int> last{0, 0};
    for (const float pixels : sizes) {
        if (pixels > finest) break;
        const std::pair<int, int> counts{fewest(coarsest.first, full.first, pixels, limit1),
                                         fewest(coarsest.second, full.second, pixels, limit2)};
        if (counts == last) continue;
        last = counts;
        lods.push_back(
            {std::min(limit1(counts.first), limit2(counts.second)), make(counts.first, counts.second)});
    }
    return lods;
}

// The built-in round meshes, with coarser versions for when they are small on screen.
std::shared_ptr<const Mesh> RoundSphere() {
    auto full = Mesh::Sphere();
    // Seen from a pole the outline is a circle of `segments` sides, from the side one of twice `rings`; seen
    // from between, it runs across faces that both counts flatten, so neither is let down to its own limit.
    std::vector<Mesh::Lod> lods;
    for (const auto& [segments, rings] : {std::pair{24, 16}, {16, 12}, {12, 8}})
        lods.push_back({std::min(RadiusWithinAPixel(segments), RadiusWithinAPixel(2 * rings)),
                        Mesh::Sphere(segments, rings)});
    full->SetLods(0.5f, std::move(lods));
    return full;
}
std::shared_ptr<const Mesh> RoundTorus() {
    constexpr float kMajor = 0.4f, kMinor = 0.1f;
    auto full = Mesh::Torus(kMajor, kMinor);
    // the outline: the outer circle, and the tube's own section, a fifth of the radius across
    full->SetLods(kMajor + kMinor,
                  CoarserVersions(
                      {10, 6}, {40, 12}, RadiusWithinAPixel,
                      [](int sides) { return RadiusWithinAPixel(sides) * (kMajor + kMinor) / kMinor; },
                      [](int segments, int sides) { return Mesh::Torus(kMajor, kMinor, segments, sides); }));
    full->SetTraced(TracedTorus(kMajor, kMinor));
    return full;
}
std::shared_ptr<const Mesh> RoundTube() {
    constexpr float kThickness = 0.08f;
    auto full = Mesh::Tube(kThickness);
    // its outline has one count: the second never limits
    full->SetLods(0.5f, CoarserVersions(
                            {12, 1}, {32, 1}, RadiusWithinAPixel, [](int) { return 1e30f; },
                            [](int segments, int) { return Mesh::Tube(kThickness, segments); }));
    full->SetTraced(TracedPipe(kThickness));
    return full;
}
std::shared_ptr<const Mesh> RoundFlatRing() {
    // the torus's shape seen from above: its hole is three fifths of it across
    constexpr float kHole = 0.6f;
    auto full = Mesh::FlatRing(kHole);
    // the rim and the hole's edge are circles of the same count, the hole's the smaller
    full->SetLods(0.5f, CoarserVersions(
                            {10, 1}, {40, 1}, RadiusWithinAPixel, [](int) { return 1e30f; },
                            [](int segments, int) { return Mesh::FlatRing(kHole, segments); }));
    return full;
}
}  // namespace

std::shared_ptr<const Mesh> Mesh::Builtin(std::string_view name) {
    static std::shared_ptr<const Mesh> sphere, torus, tube, box, quad, disc, flatRing;
    auto get = [](std::shared_ptr<const Mesh>& slot, auto make) {
        if (!slot) slot = make();
        return slot;
    };
    if (name == "Sphere") return get(sphere, RoundSphere);
    if (name == "Torus") return get(torus, RoundTorus);
    if (name == "Tube") return get(tube, RoundTube);
    if (name == "Box") return get(box, [] { return Mesh::Box(); });
    if (name == "Quad") return get(quad, [] { return Mesh::Quad(); });
    if (name == "Disc") return get(disc, [] { return Mesh::Disc(); });
    if (name == "FlatRing") return get(flatRing, RoundFlatRing);
    return nullptr;
}

}  // namespace engine
