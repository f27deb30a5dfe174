#include "engine/render/TracedShape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RenderTestSupport.h"
#include "engine/render/PipelineStatistics.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Texture.h"

namespace engine::test {
namespace {

struct View {
    const char* name;
    const char* mesh;
    glm::vec3 euler;
    glm::vec3 scale;
    float distance;
    glm::vec2 offset{0.0f};  // across the view
};

// The built-in torus and tube are drawn as traced shapes; a fine copy of each (a copy goes without its
// traced shape) is drawn from its triangles. Side by side, both must give the same picture but for the
// pixels at an outline or a colour's edge, where a fine mesh's corners and a round outline part.
class TracedShapeTest : public OffscreenGl {
protected:
    static constexpr int kSide = 200;

    // A copy made fine enough that its outline is the round shape's to well within a pixel.
    static std::shared_ptr<const Mesh> FineCopy(const std::string& name) {
        if (name == "Torus") return Mesh::Torus(0.4f, 0.1f, 240, 64);
        return Mesh::Tube(0.08f, 240);
    }

    // Draws the objects' mesh (traced or its fine copy) with `material` in front of a camera at the origin
    // looking along +z, with an optional opaque plate across it; returns the picture.
    std::vector<uint8_t> Draw(const View& v, bool traced, const std::shared_ptr<Material>& material,
                              bool plate = false, int copies = 1) {
        Scene scene;
        scene.Service<Screen>().SetResolution(kSide, kSide);
        Object& camObj = scene.CreateObject("Main Camera");
        camObj.SetTag("MainCamera");
        auto& cam = camObj.AddComponent<Camera>();
        cam.backgroundColor = {0, 0, 0, 1};
        for (int i = 0; i < copies; ++i) {
            Object& o = scene.CreateObject("shape");
            o.GetTransform().SetPosition(
                {v.offset.x + 0.6f * static_cast<float>(i) - 0.3f * static_cast<float>(copies - 1),
                 v.offset.y, v.distance});
            o.GetTransform().SetEulerAngles(v.euler);
            o.GetTransform().SetLocalScale(v.scale);
            auto& mr = o.AddComponent<MeshRenderer>();
            mr.SetMesh(traced ? Mesh::Builtin(v.mesh) : FineCopy(v.mesh));
            mr.SetSharedMaterial(material);
        }
        if (plate) {
            // a thin opaque box through the shape's middle, square to the view: what lies behind it is hidden
            Object& p = scene.CreateObject("plate");
            p.GetTransform().SetPosition({0, 0, v.distance});
            p.GetTransform().SetLocalScale({3, 3, 0.01f});
            auto& mr = p.AddComponent<MeshRenderer>();
            mr.SetMesh(Mesh::Builtin("Box"));
            auto grey = std::make_shared<Material>("Unlit");
            grey->SetColor("_Color", {0.3f, 0.3f, 0.3f, 1});
            mr.SetSharedMaterial(grey);
        }
        RenderTarget target(kSide, kSide);
        target.Bind();
        Renderer renderer;
        renderer.Render(scene, {kSide, kSide});
        lastTriangles_ = renderer.LastStats().triangles;
        if (stats_ != nullptr) {
            stats_->Begin();
            renderer.Render(scene, {kSide, kSide});
            stats_->End();
        }
        return target.ReadPixels();
    }

    static std::shared_ptr<Material> White() {
        auto m = std::make_shared<Material>("Unlit");
        m->SetColor("_Color", {1, 1, 1, 1});
        return m;
    }

    // Every pixel of `traced` matches `mesh` but where `mesh` itself changes within a pixel of it (or, at
    // most `strays` of them, elsewhere); and those few stay few.
    static void ExpectSameButAtEdges(const std::vector<uint8_t>& traced, const std::vector<uint8_t>& mesh,
                                     int strays = 0) {
        auto at = [&](const std::vector<uint8_t>& img, int x, int y) {
            const size_t i = 4 * (static_cast<size_t>(y) * kSide + static_cast<size_t>(x));
            return glm::ivec3(img[i], img[i + 1], img[i + 2]);
        };
        int covered = 0, differing = 0, inside = 0;
        for (int y = 1; y + 1 < kSide; ++y)
            for (int x = 1; x + 1 < kSide; ++x) {
                const glm::ivec3 want = at(mesh, x, y);
                if (want != glm::ivec3(0)) ++covered;
                if (glm::all(glm::lessThanEqual(glm::abs(at(traced, x, y) - want), glm::ivec3(3)))) continue;
                ++differing;
                bool edge = false;
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1 && !edge; ++dx)
                        edge = glm::any(
                            glm::greaterThan(glm::abs(at(mesh, x + dx, y + dy) - want), glm::ivec3(3)));
                if (!edge) ++inside;
            }
        ASSERT_GT(covered, 500);
        EXPECT_LE(inside, strays) << "pixels away from any edge differ";
        EXPECT_LT(differing, covered / 25) << "of " << covered << " covered";
    }

    PipelineStatistics* stats_ = nullptr;
    int lastTriangles_ = 0;
};

// Views of each shape while it is drawn traced: a torus within its steepest angle, a pipe from anywhere.
const View kViews[] = {
    {"ring face on", "Torus", {90, 0, 0}, glm::vec3(1), 2.2f},
    {"ring tipped back", "Torus", {55, 0, 0}, glm::vec3(1), 2.2f},
    {"ring tipped and turned", "Torus", {50, 25, 20}, glm::vec3(1), 2.5f},
    {"ring at its steepest", "Torus", {34, 0, 0}, glm::vec3(1), 2.0f},
    {"ring off to the side", "Torus", {80, 0, 0}, glm::vec3(1), 1.8f, {0.7f, -0.5f}},
    {"ring stretched", "Torus", {70, 0, 0}, {1.3f, 0.8f, 1.0f}, 2.4f},
    {"ring filling the view", "Torus", {80, 0, 0}, glm::vec3(1), 1.1f},
    {"ring from its other side, close", "Torus", {-80, 0, 0}, glm::vec3(1), 1.1f},
    {"pipe end on", "Tube", {90, 0, 0}, glm::vec3(1), 2.4f},
    {"pipe from above and in front", "Tube", {60, 0, 0}, glm::vec3(1), 2.6f},
    {"pipe on its side", "Tube", {0, 0, 90}, {1.0f, 1.6f, 1.0f}, 3.0f},
    {"pipe turned", "Tube", {35, 40, 0}, glm::vec3(1), 2.6f, {-0.4f, 0.3f}},
};

TEST_F(TracedShapeTest, ATracedShapeShowsWhatItsFineMeshShows) {
    for (const View& v : kViews) {
        SCOPED_TRACE(v.name);
        ExpectSameButAtEdges(Draw(v, true, White()), Draw(v, false, White()));
    }
}

// The depth of each pixel is the surface's own: a plate through the shape's middle hides its far half
// exactly where it hides the mesh's, and two shapes drawn together in one draw each keep their place. Where
// the plate meets the surface at a grazing angle, the least difference in depth moves the line they meet
// on by pixels: a pixel or two may differ there.
TEST_F(TracedShapeTest, ATracedShapeMeetsOtherSurfacesWhereItsMeshDoes) {
    for (const View& v : kViews) {
        SCOPED_TRACE(v.name);
        ExpectSameButAtEdges(Draw(v, true, White(), true), Draw(v, false, White(), true), 3);
    }
    const View pair{"two rings", "Torus", {60, 20, 0}, glm::vec3(0.9f), 2.6f};
    ExpectSameButAtEdges(Draw(pair, true, White(), true, 2), Draw(pair, false, White(), true, 2));
}

// A checked texture shows how the texture's coordinates run over the surface: round the ring and its
// tube, along the pipe's walls and across its rims, as the meshes have them.
TEST_F(TracedShapeTest, ATracedShapeHasItsMeshsTextureCoordinates) {
    std::vector<uint8_t> checks;
    constexpr int kW = 8, kH = 4;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool on = (x + y) % 2 == 0;
            checks.insert(checks.end(), {static_cast<uint8_t>(on ? 255 : 40), static_cast<uint8_t>(x * 30),
                                         static_cast<uint8_t>(on ? 60 : 220), 255});
        }
    auto texture = std::make_shared<Texture>(kW, kH, checks);
    texture->smooth = false;
    auto checked = std::make_shared<Material>("Unlit");
    checked->SetTexture("_MainTex", texture);
    for (const View& v : kViews) {
        SCOPED_TRACE(v.name);
        ExpectSameButAtEdges(Draw(v, true, checked), Draw(v, false, checked));
    }
}

// Nearer edge on than its steepest angle a torus is drawn from its triangles, and so is a pipe whose box
// reaches the near plane: the same picture either way.
TEST_F(TracedShapeTest, ViewsTracingCannotHoldAreDrawnFromTriangles) {
    const View views[] = {
        {"ring nearly edge on", "Torus", {8, 0, 0}, glm::vec3(1), 2.0f},
        {"ring just past its steepest", "Torus", {30, 0, 0}, glm::vec3(1), 2.0f},
        {"pipe round the camera", "Tube", {90, 0, 0}, glm::vec3(1.5f, 3.0f, 1.5f), 0.9f},
    };
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        Draw(v, true, White());
        EXPECT_GT(lastTriangles_, 40);
    }
    Draw(kViews[3], true, White());
    EXPECT_LE(lastTriangles_, 32) << "the steepest traced view";
}

// Tracing is there to shade fewer blocks of pixels than the mesh's many thin triangles.
TEST_F(TracedShapeTest, ATracedShapeShadesFewerFragmentsThanItsMesh) {
    if (!PipelineStatistics::Supported()) GTEST_SKIP() << "no pipeline statistics on this context";
    PipelineStatistics stats;
    stats_ = &stats;
    for (const View& v : {kViews[1], kViews[8]}) {
        SCOPED_TRACE(v.name);
        Draw(v, true, White());
        const uint64_t traced = stats.FragmentShaderInvocations();
        Draw(v, false, White());
        const uint64_t mesh = stats.FragmentShaderInvocations();
        EXPECT_LT(traced, mesh * 3 / 4);
    }
    stats_ = nullptr;
}

}  // namespace
}  // namespace engine::test
