#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string_view>

#include "engine/render/Mesh.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265f;

// Every triangle's winding must agree with its vertices' normals, or back-face culling eats the front.
TEST(MeshTest, PrimitivesWindTowardsTheirNormals) {
    const char* names[] = {"Sphere", "Torus", "Tube", "Box", "Quad", "Disc", "FlatRing"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        auto mesh = Mesh::Builtin(name);
        ASSERT_NE(mesh, nullptr);
        ASSERT_FALSE(mesh->indices.empty());
        ASSERT_EQ(mesh->indices.size() % 3, 0u);
        int wrong = 0, degenerate = 0;
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            const Vertex& a = mesh->vertices.at(mesh->indices[i]);
            const Vertex& b = mesh->vertices.at(mesh->indices[i + 1]);
            const Vertex& c = mesh->vertices.at(mesh->indices[i + 2]);
            const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
            if (glm::length(n) < 1e-9f) {
                ++degenerate;
                continue;
            }
            if (glm::dot(n, a.normal + b.normal + c.normal) <= 0.0f) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
        // a few slivers at the poles are fine, not whole strips
        EXPECT_LE(degenerate, static_cast<int>(mesh->indices.size() / 3 / 4));
    }
}

TEST(MeshTest, PrimitivesAreOneUnitAcrossAndNamesAreExact) {
    for (const char* name : {"Sphere", "Box", "Quad", "Disc", "Tube", "FlatRing"}) {
        SCOPED_TRACE(name);
        auto mesh = Mesh::Builtin(name);
        const glm::vec3 size = mesh->BoundsMax() - mesh->BoundsMin();
        EXPECT_NEAR(size.x, 1.0f, 1e-3f);
        EXPECT_NEAR(size.z, 1.0f, 1e-2f);
    }
    EXPECT_EQ(Mesh::Builtin("sphere"), nullptr);
    EXPECT_EQ(Mesh::Builtin("Sphere"), Mesh::Builtin("Sphere"));
}

// Flat faces are lit once per face, so only meshes whose every triangle has one normal may say so.
TEST(MeshTest, FlatFacesAreFoundOnlyWhereEveryTriangleHasOneNormal) {
    const struct {
        const char* name;
        bool flat;
    } cases[] = {{"Box", true},     {"Quad", true},   {"Disc", true}, {"FlatRing", true},
                 {"Sphere", false}, {"Torus", false}, {"Tube", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Mesh::Builtin(c.name)->FlatFaces(), c.flat);
    }
    // and the answer follows an edit
    auto box = std::make_shared<Mesh>(*Mesh::Builtin("Box"));
    box->MarkChanged();
    box->vertices[box->indices[0]].normal = glm::normalize(glm::vec3(1, 1, 0));
    box->MarkChanged();
    EXPECT_FALSE(box->FlatFaces());
}

TEST(MeshTest, ClosedConvexNeedsAClosedSurfaceWithNoDentAndSomeVolume) {
    EXPECT_TRUE(Mesh::Builtin("Box")->ClosedConvex());
    for (const char* open : {"Quad", "Disc"}) EXPECT_FALSE(Mesh::Builtin(open)->ClosedConvex()) << open;
    // a quad with a back face of its own is closed, but flat: nothing is inside it
    auto twoSided = std::make_shared<Mesh>(*Mesh::Builtin("Quad"));
    const size_t front = twoSided->indices.size();
    for (size_t i = 0; i < front; i += 3)
        twoSided->indices.insert(twoSided->indices.end(),
                                 {twoSided->indices[i], twoSided->indices[i + 2], twoSided->indices[i + 1]});
    twoSided->MarkChanged();
    EXPECT_FALSE(twoSided->ClosedConvex());

    // a box missing one triangle is open; one with a corner pushed in is dented
    auto box = [] { return std::make_shared<Mesh>(*Mesh::Builtin("Box")); };
    auto holed = box();
    holed->indices.resize(holed->indices.size() - 3);
    holed->MarkChanged();
    EXPECT_FALSE(holed->ClosedConvex());
    auto dented = box();
    const glm::vec3 corner = dented->vertices[0].position;
    for (Vertex& v : dented->vertices)
        if (v.position == corner) v.position *= 0.5f;
    dented->MarkChanged();
    EXPECT_FALSE(dented->ClosedConvex());
}

// Round meshes small on screen are drawn from coarser versions, never finer ones, and never when large.
TEST(MeshTest, RoundMeshesGetCoarserAsTheyShrinkOnScreen) {
    for (const char* name : {"Sphere", "Torus", "Tube", "FlatRing"}) {
        SCOPED_TRACE(name);
        auto full = Mesh::Builtin(name);
        ASSERT_TRUE(full->HasLods());
        EXPECT_EQ(&full->ForScreenRadius(2000.0f), full.get());
        size_t last = full->indices.size();
        for (float pixels = 400.0f; pixels >= 2.0f; pixels *= 0.8f) {
            const size_t now = full->ForScreenRadius(pixels).indices.size();
            EXPECT_LE(now, last) << pixels;
            last = now;
        }
        EXPECT_LT(last, full->indices.size() / 2);
    }
    EXPECT_FALSE(Mesh::Builtin("Box")->HasLods());
}

// Seen from above, a coarser version's outline strays at most a pixel from the true circle at any size it
// is drawn at, neither out at its corners nor in at the middles of its sides.
TEST(MeshTest, CoarserVersionsKeepTheirOutlineWithinAPixel) {
    for (const char* name : {"Sphere", "Torus", "Tube", "FlatRing"}) {
        SCOPED_TRACE(name);
        auto full = Mesh::Builtin(name);
        const float radius = full->LodBoundingRadius();
        for (float pixels = 400.0f; pixels >= 2.0f; pixels *= 0.9f) {
            const Mesh& drawn = full->ForScreenRadius(pixels);
            if (&drawn == full.get()) continue;
            float corner = 0.0f;
            for (const Vertex& v : drawn.vertices)
                corner = std::max(corner, std::hypot(v.position.x, v.position.z));
            std::set<long> spokes;  // the outline's corners, by angle (the seam's two copies as one)
            for (const Vertex& v : drawn.vertices)
                if (std::hypot(v.position.x, v.position.z) > corner - 1e-5f) {
                    float angle = std::atan2(v.position.z, v.position.x);
                    if (angle < -1e-4f) angle += 2.0f * kPi;
                    spokes.insert(std::lround(angle * 1e3f));
                }
            ASSERT_GE(spokes.size(), 3u);
            const float side = corner * std::cos(kPi / static_cast<float>(spokes.size()));
            const float worst = std::max(corner - radius, radius - side) * pixels / radius;
            EXPECT_LE(worst, 1.001f) << pixels << " px, " << spokes.size() << " corners";
            if (std::string_view(name) == "Torus" || std::string_view(name) == "FlatRing") {
                // the hole's edge, three fifths of the way out, must keep within the pixel as well
                float inner = corner;
                for (const Vertex& v : drawn.vertices)
                    inner = std::min(inner, std::hypot(v.position.x, v.position.z));
                const float hole = radius * 0.6f;
                const float innerSide = inner * std::cos(kPi / static_cast<float>(spokes.size()));
                const float strays = std::max(inner - hole, hole - innerSide) * pixels / radius;
                EXPECT_LE(strays, 1.001f) << pixels << " px, the hole's edge";
            }
        }
    }
}

}  // namespace
}  // namespace engine
