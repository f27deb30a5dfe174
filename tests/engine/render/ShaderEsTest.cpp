// Phones run GLSL ES 3.00: every shader of the engine's own, in every variant the renderer can ask for, must
// compile and link there too, not only under GL 3.3 core; and so must a shader registered with a flat-faced
// variant, built from the shared mesh stages with its own face lighting.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RenderTestSupport.h"
#include "engine/platform/Window.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderSources.h"

namespace engine {
namespace {

// Flat faces lit in grey by how squarely they face the light, with a switch of its own.
ShaderDef FacetedDef() {
    ShaderDef d;
    d.name = "Test/Faceted";
    d.vertex = MeshVertexStage(R"(
#ifdef FLAT_FACES
flat out float vFaceLight;
void LightFace(vec3 normal) {
    vFaceLight = max(dot(normal, uToLight), 0.0);
}
#endif
)");
    d.fragment = MeshFragmentStage(R"(
#ifdef FLAT_FACES
flat in float vFaceLight;
#endif
uniform vec4 _Color;
void main() {
#ifdef FLAT_FACES
    float light = vFaceLight;
#else
    float light = max(dot(normalize(vNormal), uToLight), 0.0);
#endif
#ifdef TINT
    light *= 0.5;
#endif
    fragColor = vec4(ApplyFog(_Color.rgb * light), _Color.a);
}
)");
    d.properties = {{"_Color", PropertyKind::Color, {1, 1, 1, 1}},
                    {"_Tint", PropertyKind::Float, {0, 0, 0, 0}}};
    d.switches = {{"_Tint", "TINT", {}}};
    d.flatFacesVariant = true;
    return d;
}

TEST(ShaderEsTest, EveryEngineShaderAndARegisteredFlatFacedOneCompileAsGlslEs) {
    std::string why;
    const std::unique_ptr<Window> window = test::OffscreenEsWindow(64, 64, &why);
    if (!window) GTEST_SKIP() << "no GLES 3.0 context here: " << why;
    if (FindShaderDef("Test/Faceted") == nullptr) RegisterShader(FacetedDef());
    Renderer renderer;
    for (const ShaderDef& def : ShaderDefs()) test::ExpectEveryVariantBuilds(renderer, def);
    EXPECT_NE(FindShaderDef("Unlit"), nullptr);
    EXPECT_NE(FindShaderDef("Sky"), nullptr);
}

TEST(ShaderRegistryTest, ARegisteredShaderIsFoundByNameAndGivesMaterialsItsDefaults) {
    ShaderDef def;
    def.name = "Test/Defaults";
    def.vertex = MeshVertexStage();
    def.fragment = MeshFragmentStage("void main() { fragColor = vec4(1.0); }");
    def.properties = {{"_Tone", PropertyKind::Color, {0.25f, 0.5f, 0.75f, 1}},
                      {"_Depth", PropertyKind::Float, {2.5f, 0, 0, 0}}};
    EXPECT_EQ(FindShaderDef(def.name), nullptr);
    Material early(def.name);  // made before its shader exists: reads the defaults once it does
    EXPECT_FALSE(early.HasProperty("_Tone"));
    RegisterShader(def);

    const ShaderDef* found = FindShaderDef("Test/Defaults");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, early.Shader());
    EXPECT_EQ(early.GetColor("_Tone"), glm::vec4(0.25f, 0.5f, 0.75f, 1));
    EXPECT_EQ(early.GetFloat("_Depth"), 2.5f);
    EXPECT_FALSE(early.HasProperty("_Color"));  // the engine's Unlit names it; this shader does not

    // a second definition under the name is refused and leaves the first where it was
    def.properties.clear();
    EXPECT_THROW(RegisterShader(def), ShaderError);
    EXPECT_EQ(FindShaderDef("Test/Defaults"), found);
    EXPECT_EQ(early.GetFloat("_Depth"), 2.5f);
}

}  // namespace
}  // namespace engine
