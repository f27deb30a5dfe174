// The game's jelly look, drawn offscreen: its colours under the light and on the shadow side, the soft
// band between them, every variant of its shaders under GLSL ES, and the characters' models taking it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/Model.h"
#include "engine/assets/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Texture.h"
#include "game/render/GameShaders.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::test {
namespace {

class JellyPixelTest : public OffscreenScene {
protected:
    void SetUp() override {
        RegisterGameShaders();
        OffscreenScene::SetUp();
    }
};

TEST_F(JellyPixelTest, JellyShowsItsColourUnderTheLightAndItsDimColourOnTheShadowSide) {
    Object& lightObj = scene_.CreateObject("Light");
    lightObj.GetTransform().SetEulerAngles({0, 90, 0});  // shines along +x: the left half is lit
    const glm::vec4 light(1.0f, 0.8f, 0.6f, 1);
    lightObj.AddComponent<Light>().color = glm::vec3(light);
    // a ball, lit per pixel, and a box turned to show a lit and a shadowed face, lit once per face
    const struct {
        const char* mesh;
        float turn;
    } cases[] = {{"Sphere", 0.0f}, {"Box", 45.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mesh);
        MeshRenderer& shape = Add(c.mesh, "Jelly", {0, 0, 10}, 5.0f);
        shape.GetTransform().SetEulerAngles({0, c.turn, 0});
        Material& m = shape.GetMaterial();
        const glm::vec4 color(0.95f, 0.2f, 0.45f, 1), dim(0.35f, 0.05f, 0.3f, 1);
        m.SetColor("_Color", color);
        m.SetColor("_ColorDimCurve", dim);
        m.SetFloat("_Gloss", 0.0f);
        m.SetFloat("_RimStrength", 0.0f);
        RenderFrame();
        const glm::vec3 centre = camera_->WorldToScreenPoint({0, 0, 10});
        const glm::vec3 edge = camera_->WorldToScreenPoint({1.5f, 0, 10});  // 0.6 of the radius to the right
        const int dx = static_cast<int>(edge.x - centre.x);
        ASSERT_GT(dx, 4);
        EXPECT_PIXEL_NEAR(Pixel(static_cast<int>(centre.x) - dx, static_cast<int>(centre.y)),
                          Bytes(color * light), 3);
        EXPECT_PIXEL_NEAR(Pixel(static_cast<int>(centre.x) + dx, static_cast<int>(centre.y)),
                          Bytes(dim * light), 3);
        scene_.DestroyImmediate(&shape.GetObject());
    }
}

TEST_F(JellyPixelTest, AShadeOffsetDarkensALitBallTowardsItsOutline) {
    Object& lightObj = scene_.CreateObject("Light");
    lightObj.GetTransform().SetEulerAngles({0, 0, 0});  // from behind the camera, straight at the ball
    lightObj.AddComponent<Light>();
    MeshRenderer& ball = Add("Sphere", "Jelly", {0, 0, 10}, 5.0f);
    Material& m = ball.GetMaterial();
    const glm::vec4 color(0.2f, 0.6f, 1.0f, 1), dim(0.05f, 0.2f, 0.6f, 1);
    m.SetColor("_Color", color);
    m.SetColor("_ColorDimCurve", dim);
    m.SetFloat("_Gloss", 0.0f);
    m.SetFloat("_RimStrength", 0.0f);
    const glm::vec3 centre = camera_->WorldToScreenPoint({0, 0, 10});
    const glm::vec3 near = camera_->WorldToScreenPoint({2.25f, 0, 10});  // 0.9 of the radius out
    const auto at = [&](const glm::vec3& p) { return Pixel(static_cast<int>(p.x), static_cast<int>(p.y)); };
    RenderFrame();
    EXPECT_PIXEL_NEAR(at(near), Bytes(color), 3);  // head-on light leaves the whole face lit
    m.SetFloat("_ShadeSoftness", 0.45f);
    m.SetFloat("_ShadeOffset", 0.5f);
    RenderFrame();
    EXPECT_PIXEL_NEAR(at(centre), Bytes(color), 3);
    // seen from the camera, the light's cosine there is about 0.66: three quarters of the way to lit
    const int b = at(near).b, lo = Bytes(dim).b, hi = Bytes(color).b;
    EXPECT_LT(b, lo + 0.85f * (hi - lo));
    EXPECT_GT(b, lo + 0.5f * (hi - lo));
}

// The rim lifts the outline by edge³ (edge = 1 - the normal's cosine with the view) times a colour a third
// of the way from white to the jelly's own.
TEST_F(JellyPixelTest, TheRimLiftsTheOutlineTowardsTheJellysColour) {
    Object& lightObj = scene_.CreateObject("Light");
    lightObj.AddComponent<Light>();  // from behind the camera, straight at the ball: all of it lit
    MeshRenderer& ball = Add("Sphere", "Jelly", {0, 0, 10}, 5.0f);
    Material& m = ball.GetMaterial();
    const glm::vec4 color(0.2f, 0.45f, 0.6f, 1);
    m.SetColor("_Color", color);
    m.SetColor("_ColorDimCurve", {0.05f, 0.2f, 0.4f, 1});
    m.SetFloat("_Gloss", 0.0f);
    m.SetFloat("_RimStrength", 0.0f);
    const glm::vec3 aim(2.1f, 0.0f, 10.0f);  // 0.84 of the radius out, as the camera sees it
    const glm::vec3 s = camera_->WorldToScreenPoint(aim);
    RenderFrame();
    const glm::u8vec4 plain = Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    m.SetFloat("_RimStrength", 1.0f);
    RenderFrame();
    const glm::u8vec4 rimmed = Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    // where the view's ray through that pixel meets the ball, from the camera at the origin
    const glm::vec3 d = glm::normalize(aim), c(0, 0, 10);
    const float along = glm::dot(d, c), t = along - std::sqrt(along * along - glm::dot(c, c) + 2.5f * 2.5f);
    const float edge = 1.0f - glm::dot(glm::normalize(t * d - c), -d);
    const glm::vec3 lift = edge * edge * edge * glm::mix(glm::vec3(1.0f), glm::vec3(color), 0.35f) * 255.0f;
    EXPECT_PIXEL_NEAR(rimmed, glm::ivec3(plain.r, plain.g, plain.b) + glm::ivec3(glm::round(lift)), 6);
}

// A ball stretched along x keeps its true normals (the model matrix's inverse transpose turns them): the
// light's soft band falls where the stretched surface turns from the light, not where a ball's would.
TEST_F(JellyPixelTest, AStretchedBallIsLitByItsTrueNormals) {
    Object& lightObj = scene_.CreateObject("Light");
    lightObj.GetTransform().SetEulerAngles({0, 90, 0});  // shines along +x
    const Light& light = lightObj.AddComponent<Light>();
    const glm::vec3 stretch(9, 3, 3), centre(0, 0, 10);
    MeshRenderer& ball = Add("Sphere", "Jelly", centre, 1.0f);
    ball.GetTransform().SetLocalScale(stretch);
    Material& m = ball.GetMaterial();
    const glm::vec4 color(0.9f, 0.7f, 0.3f, 1), dim(0.2f, 0.1f, 0.05f, 1);
    m.SetColor("_Color", color);
    m.SetColor("_ColorDimCurve", dim);
    m.SetFloat("_Gloss", 0.0f);
    m.SetFloat("_RimStrength", 0.0f);
    m.SetFloat("_ShadeSoftness", 0.5f);
    RenderFrame();
    const glm::vec3 toLight = -glm::normalize(light.Direction());
    for (const float degrees : {60.0f, 70.0f}) {
        SCOPED_TRACE(degrees);
        // a point of the ball's lit side, turned this far from the light towards the camera
        const float a = glm::radians(degrees);
        const glm::vec3 n(-std::cos(a), 0.0f, -std::sin(a));
        const glm::vec3 s = camera_->WorldToScreenPoint(centre + stretch * (0.5f * n));
        const float ndl = glm::dot(glm::normalize(n / stretch), toLight);
        const float band = glm::clamp(ndl * (0.5f / 0.5f) + 0.5f, 0.0f, 1.0f);
        const float lit = band * band * (3.0f - 2.0f * band);
        EXPECT_PIXEL_NEAR(Pixel(static_cast<int>(s.x), static_cast<int>(s.y)),
                          Bytes(dim + lit * (color - dim)), 6);
    }
}

// A ring or a tube drawn traced looks like one drawn from a fine mesh: lit the same, with the same rim,
// highlight and fog, and the pattern's shapes where the mesh's texture coordinates put them, with no seam
// where those coordinates start again round the ring. Only pixels at an outline or a shape's edge may
// differ.
TEST_F(JellyPixelTest, ATracedShapeLooksLikeItsFineMesh) {
    Object& lightObj = scene_.CreateObject("Light");
    lightObj.GetTransform().SetEulerAngles({40, 30, 0});
    lightObj.AddComponent<Light>();
    const struct {
        const char* what;
        const char* mesh;
        glm::vec3 euler;
        std::shared_ptr<const Mesh> fine;
        bool fog;
    } cases[] = {
        {"ring", "Torus", {75, 0, 10}, Mesh::Torus(0.4f, 0.1f, 240, 64), false},
        {"ring reaching into fog", "Torus", {75, 0, 10}, Mesh::Torus(0.4f, 0.1f, 240, 64), true},
        {"tube seen into", "Tube", {55, 20, 0}, Mesh::Tube(0.08f, 240), false},
    };
    auto at = [&](const std::vector<uint8_t>& img, int x, int y) {
        const size_t i = 4 * (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x));
        return glm::ivec3(img[i], img[i + 1], img[i + 2]);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenderSettings& rs = scene_.Service<RenderSettings>();
        rs.fog = c.fog;
        rs.fogColor = {0.2f, 0.9f, 0.9f, 1};
        rs.fogStartDistance = 4.0f;
        rs.fogEndDistance = 7.0f;
        MeshRenderer& shape = Add(c.mesh, "Jelly", {0, 0, 5}, 3.2f);
        shape.GetTransform().SetEulerAngles(c.euler);
        Material& m = shape.GetMaterial();
        m.SetColor("_Color", {0.9f, 0.3f, 0.7f, 1});
        m.SetColor("_ColorDimCurve", {0.6f, 0.1f, 0.5f, 1});
        m.SetFloat("_Pattern", 1);
        m.SetFloat("_PatternShape", 1);
        m.SetColor("_PatternTiling", {12, 3, 0, 0});
        RenderFrame();
        const std::vector<uint8_t> traced = target_->ReadPixels();
        EXPECT_LE(renderer_->LastStats().triangles, 32);
        shape.SetMesh(c.fine);
        RenderFrame();
        const std::vector<uint8_t> mesh = target_->ReadPixels();
        shape.GetObject().SetActive(false);
        int covered = 0, inside = 0;
        for (int y = 1; y + 1 < kHeight; ++y)
            for (int x = 1; x + 1 < kWidth; ++x) {
                const glm::ivec3 want = at(mesh, x, y);
                if (want != glm::ivec3(0)) ++covered;
                if (glm::all(glm::lessThanEqual(glm::abs(at(traced, x, y) - want), glm::ivec3(6)))) continue;
                bool edge = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        edge = edge || glm::any(glm::greaterThan(glm::abs(at(mesh, x + dx, y + dy) - want),
                                                                 glm::ivec3(6)));
                if (!edge) ++inside;
            }
        EXPECT_GT(covered, 2000);
        EXPECT_EQ(inside, 0);
    }
}

TEST(GameShadersTest, EveryVariantOfTheGameShadersCompilesAsGlslEs) {
    RegisterGameShaders();
    std::string why;
    const std::unique_ptr<Window> window = OffscreenEsWindow(64, 64, &why);
    if (!window) GTEST_SKIP() << "no GLES 3.0 context here: " << why;
    Renderer renderer;
    for (const char* name : {"Jelly", "Splat"}) {
        const ShaderDef* def = FindShaderDef(name);
        ASSERT_NE(def, nullptr) << name;
        ExpectEveryVariantBuilds(renderer, *def);
    }
}

TEST(GameShadersTest, ACharactersPartsAreJellyWithTheirShadowSideAtHalfTheirColour) {
    RegisterGameShaders();
    RegisterAnimComponents();
    Resources::ClearCache();
    const auto model = Resources::Load<Model>("Characters/Character");
    int parts = 0;
    for (const auto& mesh : model->meshes)
        for (const Model::Primitive& p : mesh) {
            ASSERT_NE(p.material, nullptr);
            EXPECT_EQ(p.material->ShaderName(), "Jelly");
            const glm::vec4 c = p.material->GetColor("_Color");
            EXPECT_EQ(p.material->GetColor("_ColorDimCurve"), glm::vec4(glm::vec3(c) * 0.5f, 1.0f));
            ++parts;
        }
    EXPECT_GT(parts, 0);
}

// Objects of one mesh whose materials differ only in what each object may hold on its own (its colours) go
// in one instanced draw, and each still looks exactly as it does drawn alone; a material that differs in
// anything the shader reads is drawn apart.
TEST_F(JellyPixelTest, LikeObjectsShareOneDrawAndEachKeepsItsOwnColours) {
    Object& lightObj = scene_.CreateObject("Light");
    lightObj.GetTransform().SetEulerAngles({30, 60, 0});
    lightObj.AddComponent<Light>();
    const glm::vec4 colors[] = {
        {0.9f, 0.1f, 0.2f, 1}, {0.1f, 0.8f, 0.3f, 1}, {0.2f, 0.3f, 0.9f, 1}, {0.9f, 0.8f, 0.1f, 1}};
    const struct {
        const char* what;
        const char* mesh;
        const char* shader;
        const char* colour;
        // gives the last object's material something else the shader reads, or nothing
        void (*setLast)(Material&);
        int draws;
    } cases[] = {
        {"lit per face", "Box", "Jelly", "_Color", nullptr, 1},
        {"lit per pixel", "Sphere", "Jelly", "_Color", nullptr, 1},
        {"unlit", "Box", "Unlit", "_Color", nullptr, 1},
        {"a splat", "Box", "Splat", "_FlatRimColor", nullptr, 1},
        // the pattern's shape is read only while the pattern is on
        {"a pattern that is off", "Box", "Jelly", "_Color",
         [](Material& m) { m.SetFloat("_PatternShape", 3); }, 1},
        {"a pattern that is on", "Box", "Jelly", "_Color",
         [](Material& m) {
             m.SetFloat("_Pattern", 1);
             m.SetFloat("_PatternShape", 3);
         },
         2},
        {"another softness", "Sphere", "Jelly", "_Color",
         [](Material& m) { m.SetFloat("_ShadeSoftness", 0.9f); }, 2},
        {"another texture", "Box", "Unlit", "_Color",
         [](Material& m) { m.SetTexture("_MainTex", Texture::Solid(255, 128, 0, 255)); }, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MeshRenderer*> shapes;
        std::vector<glm::ivec2> centres;
        for (int i = 0; i < 4; ++i) {
            const glm::vec3 at(-3.0f + 2.0f * static_cast<float>(i), 0.5f * static_cast<float>(i), 12.0f);
            MeshRenderer& shape = Add(c.mesh, c.shader, at, 1.6f);
            shape.GetTransform().SetEulerAngles({20, 35, 0});
            Material& m = shape.GetMaterial();
            m.SetColor(c.colour, colors[i]);
            m.SetColor("_ColorDimCurve", colors[i] * 0.4f);
            if (i == 3 && c.setLast != nullptr) c.setLast(m);
            shapes.push_back(&shape);
            const glm::vec3 p = camera_->WorldToScreenPoint(at);
            centres.emplace_back(static_cast<int>(p.x), static_cast<int>(p.y));
        }
        RenderFrame();
        EXPECT_EQ(renderer_->LastStats().drawCalls, c.draws);
        std::vector<glm::u8vec4> together;
        for (const glm::ivec2& p : centres) together.push_back(Pixel(p.x, p.y));
        for (size_t i = 0; i < shapes.size(); ++i) {
            SCOPED_TRACE(i);
            for (MeshRenderer* other : shapes) other->GetObject().SetActive(other == shapes[i]);
            RenderFrame();
            EXPECT_EQ(Pixel(centres[i].x, centres[i].y), together[i]);
            EXPECT_NE(glm::u8vec3(together[i]), glm::u8vec3(0));  // the object, not the background
        }
        for (MeshRenderer* shape : shapes) scene_.DestroyImmediate(&shape->GetObject());
    }
}

}  // namespace
}  // namespace engine::test
