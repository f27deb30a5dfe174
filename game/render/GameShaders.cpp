// The jelly look: the toon shader most of the world is drawn with, characters included, and the splash the
// ball leaves on the floor. Every source is written for both GL 3.3 core and GLSL ES 3.00.
#include "game/render/GameShaders.h"

#include <algorithm>
#include <glm/glm.hpp>
#include <memory>

#include "engine/anim/Model.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/ShaderSources.h"

namespace {

using engine::Material;
using engine::PropertyKind;
using engine::ShaderDef;
using engine::ShaderProgram;

// A flat face is lit once, at its corners: its lit colour and its shade reach the pixels uninterpolated.
const char* kJellyFaceLighting = R"(
#ifdef FLAT_FACES
#ifdef INSTANCED
#define DIM_LIT aInstance0.xyz
#define LIT_DELTA aInstance1.xyz
#else
uniform vec3 uDimLit;    // the dim colour under the light
uniform vec3 uLitDelta;  // from the dim colour to the lit one, under the light
#define DIM_LIT uDimLit
#define LIT_DELTA uLitDelta
#endif
uniform vec2 uShade;     // the light's cosine to the soft band's 0..1: times x, plus y
flat out vec3 vFaceColor;  // the lit colour
flat out vec2 vFaceShade;  // the normal's cosine with the light, and how lit the face is
void LightFace(vec3 normal) {
    float ndl = dot(normal, uToLight);
    float band = clamp(ndl * uShade.x + uShade.y, 0.0, 1.0);
    float lit = band * band * (3.0 - 2.0 * band);
    vFaceColor = DIM_LIT + lit * LIT_DELTA;
    vFaceShade = vec2(ndl, lit);
}
#endif
)";

// Soft toon shading: the lit side takes _Color, the side away from the light _ColorDimCurve, with a soft
// band between them, a glossy highlight (GLOSS) and a rim (RIM) that lifts the silhouette off the
// background. The colours arrive already lit and scaled (see JellyUniforms), a smooth mesh's normal's
// cosines with the light and the viewer arrive worked out at the corners (a flat face's view direction is
// normalised here), and smoothstep's fixed edges are folded into a multiply and an add.
const char* kJellyFragment = R"(
#ifdef FLAT_FACES
flat in vec3 vFaceColor;
flat in vec2 vFaceShade;
#endif
#ifdef INSTANCED
#define DIM_LIT vInstance0.xyz
#define LIT_DELTA vInstance1.xyz
#define RIM_LIT vInstance2.xyz
#define ALPHA vInstance0.w
#else
uniform vec4 _Color;
uniform vec3 uDimLit;
uniform vec3 uLitDelta;
uniform vec3 uRimLit;  // the rim's colour times its strength, under the light
#define DIM_LIT uDimLit
#define LIT_DELTA uLitDelta
#define RIM_LIT uRimLit
#define ALPHA _Color.a
#endif
uniform vec2 uShade;
uniform vec3 uGlossLit;  // the highlight's colour times its strength, under the light
uniform float _RimPower;
#ifdef PATTERN
uniform float _PatternShape;  // 1 dots, 2 triangles, 3 squares, 4 crosses
uniform vec4 _PatternTiling;  // cells around (x) and along (y) the mesh's texture coordinates
uniform vec4 _PatternInk;
// A cell's shape as a signed distance (negative inside), the cell spanning -1..1 both ways.
float PatternShape(vec2 p) {
    if (_PatternShape < 1.5) return length(p) - 0.5;
    if (_PatternShape < 2.5) {
        // an equilateral triangle pointing along the cell's y
        const float k = 1.7320508;
        const float r = 0.55;
        p.y += 0.12;
        p.x = abs(p.x) - r;
        p.y = p.y + r / k;
        if (p.x + k * p.y > 0.0) p = vec2(p.x - k * p.y, -k * p.x - p.y) * 0.5;
        p.x -= clamp(p.x, -2.0 * r, 0.0);
        return -length(p) * sign(p.y);
    }
    vec2 a = abs(p);
    if (_PatternShape < 3.5) return max(a.x, a.y) - 0.42;
    return min(max(a.x - 0.16, a.y - 0.6), max(a.y - 0.16, a.x - 0.6));
}
#endif
#if !defined(FLAT_FACES) && !defined(TRACED)
in float vNdl;
in float vNdv;
#ifdef GLOSS
in float vHalfScale;
#endif
#endif
float Ease(float t) {
    return t * t * (3.0 - 2.0 * t);
}
void main() {
    TRACE_SURFACE();
#ifdef FLAT_FACES
#if defined(RIM) || defined(GLOSS)
    float invDistance = inversesqrt(dot(vView, vView));
    float ndv = -dot(vNormal, vView) * invDistance;
#endif
    float ndl = vFaceShade.x;
    float lit = vFaceShade.y;
    vec3 c = vFaceColor;
#else
#ifdef TRACED
    // the surface was found for this pixel, with its own unit normal and view
    vec3 toEye = -normalize(vTracedView);
    float ndl = dot(vNormal, uToLight);
    float ndv = dot(vNormal, toEye);
#ifdef GLOSS
    float halfScale = inversesqrt(max(2.0 + 2.0 * dot(uToLight, toEye), 1e-6));
#endif
#else
    float invNormal = inversesqrt(dot(vNormal, vNormal));
    float ndl = vNdl * invNormal;
    float ndv = vNdv * invNormal;
#ifdef GLOSS
    float halfScale = vHalfScale;
#endif
#endif
    float lit = Ease(clamp(ndl * uShade.x + uShade.y, 0.0, 1.0));
    vec3 c = DIM_LIT + lit * LIT_DELTA;
#endif
#ifdef RIM
    float edge = 1.0 - clamp(ndv, 0.0, 1.0);
#ifdef RIM_CUBE
    float rim = edge * edge * edge;  // the usual power, without pow's logarithm and exponential
#else
    float rim = pow(edge, _RimPower);
#endif
    c += rim * RIM_LIT;
#endif
#ifdef GLOSS
    // the normal's cosine with the half vector, from its cosines with the light and the view; the
    // highlight eases in between cosines 0.955 and 0.985
#ifdef FLAT_FACES
    float halfScale = inversesqrt(max(2.0 - 2.0 * dot(uToLight, vView) * invDistance, 1e-6));
#endif
    float ndh = (ndl + ndv) * halfScale;
    c += (Ease(clamp(ndh * (1.0 / 0.03) - 0.955 / 0.03, 0.0, 1.0)) * lit) * uGlossLit;
#endif
#ifdef PATTERN
    // the colour's own shape, repeated over the surface; the edge is smoothed over about a pixel, measured
    // on the tiled coordinates themselves so that the cells' seams never show
    vec2 cells = vUv * _PatternTiling.xy;
    float d = PatternShape(fract(cells) * 2.0 - 1.0);
    float pixel = 2.0 * length(UvWidth() * _PatternTiling.xy) + 1e-4;
    c = mix(c, _PatternInk.rgb, clamp(0.5 - d / pixel, 0.0, 1.0) * _PatternInk.a);
#endif
    fragColor = vec4(ApplyFog(c), ALPHA);
}
)";

// What is a jelly's own in a draw of many: its colours under the light (the dim one with the colour's
// alpha, the step to the lit one, the rim's).
void JellyInstanceValues(const Material& m, const glm::vec3& light, glm::vec4 (&values)[3]) {
    const glm::vec4 color = m.GetColor("_Color");
    const glm::vec3 dim(m.GetColor("_ColorDimCurve"));
    values[0] = glm::vec4(dim * light, color.a);
    values[1] = glm::vec4((glm::vec3(color) - dim) * light, 0.0f);
    values[2] = glm::vec4(
        m.GetFloat("_RimStrength") * glm::mix(glm::vec3(1.0f), glm::vec3(color), 0.35f) * light, 0.0f);
}

// The jelly's colours under the light, and its soft band as a multiply and an add: smoothstep(-s, s, x)
// eases (x + s) / 2s.
void JellyUniforms(const ShaderProgram& prog, const Material& m, const glm::vec3& light) {
    glm::vec4 own[3];
    JellyInstanceValues(m, light, own);
    const float softness = std::max(m.GetFloat("_ShadeSoftness"), 1e-6f);
    // the light's cosine where the shade is half way: above 0 the shade reaches round onto the lit side
    const float offset = m.GetFloat("_ShadeOffset");
    prog.Set("uDimLit", glm::vec3(own[0]));
    prog.Set("uLitDelta", glm::vec3(own[1]));
    prog.Set("uShade", glm::vec2(0.5f / softness, 0.5f - offset * 0.5f / softness));
    prog.Set("uRimLit", glm::vec3(own[2]));
    prog.Set("uGlossLit", m.GetFloat("_Gloss") * light);
}

// A flat splash of colour on the floor; its edge is a shade darker so it reads against a floor of the
// same hue. An optional mask cuts out its shape.
const char* kSplatFragment = R"(
#ifdef INSTANCED
#define _FlatRimColor vInstance0
#else
uniform vec4 _FlatRimColor;
#endif
uniform sampler2D _MainTex;
uniform float _EdgeShade;
void main() {
    vec4 mask = texture(_MainTex, vUv);
    if (mask.a * _FlatRimColor.a < 0.5) discard;
    float r = length(vUv * 2.0 - 1.0);
    vec3 c = _FlatRimColor.rgb * mix(1.0, 1.0 - _EdgeShade, smoothstep(0.7, 1.0, r));
    fragColor = vec4(ApplyFog(c), 1.0);
}
)";

ShaderDef JellyDef() {
    ShaderDef d;
    d.name = "Jelly";
    d.vertex = engine::MeshVertexStage(kJellyFaceLighting);
    d.fragment = engine::MeshFragmentStage(kJellyFragment);
    d.properties = {{"_Color", PropertyKind::Color, {1, 1, 1, 1}, true},
                    {"_ColorDimCurve", PropertyKind::Color, {0.5f, 0.5f, 0.5f, 1}, true},
                    {"_ShadeSoftness", PropertyKind::Float, {0.22f, 0, 0, 0}},
                    {"_ShadeOffset", PropertyKind::Float, {0.0f, 0, 0, 0}},
                    {"_RimPower", PropertyKind::Float, {3.0f, 0, 0, 0}},
                    {"_RimStrength", PropertyKind::Float, {0.35f, 0, 0, 0}},
                    {"_Gloss", PropertyKind::Float, {0.35f, 0, 0, 0}},
                    {"_Pattern", PropertyKind::Float, {0.0f, 0, 0, 0}},
                    {"_PatternShape", PropertyKind::Float, {1.0f, 0, 0, 0}},
                    {"_PatternTiling", PropertyKind::Color, {8.0f, 4.0f, 0, 0}},
                    {"_PatternInk", PropertyKind::Color, {0.1f, 0.07f, 0.22f, 0.85f}}};
    // _Pattern turns the shapes on; off, the shader is exactly the plain one
    d.switches = {{"_RimStrength", "RIM", {}},
                  {"_Gloss", "GLOSS", {}},
                  {"_RimPower", "RIM_CUBE", 3.0f},
                  {"_Pattern", "PATTERN", {}}};
    engine::ReadOnlyWith(d, "RIM", {"_RimPower"});
    engine::ReadOnlyWith(d, "PATTERN", {"_PatternShape", "_PatternTiling", "_PatternInk"});
    d.flatFacesVariant = true;
    d.tracedVariant = true;
    d.deriveUniforms = JellyUniforms;
    d.instanceValues = JellyInstanceValues;
    return d;
}

ShaderDef SplatDef() {
    ShaderDef d;
    d.name = "Splat";
    d.vertex = engine::MeshVertexStage();
    d.fragment = engine::MeshFragmentStage(kSplatFragment);
    d.properties = {{"_FlatRimColor", PropertyKind::Color, {1, 1, 1, 1}, true},
                    {"_MainTex", PropertyKind::Texture, {1, 1, 1, 1}},
                    {"_EdgeShade", PropertyKind::Float, {0.18f, 0, 0, 0}}};
    d.cullBack = false;
    d.fillsFaces = false;  // its mask cuts out its shape
    d.instanceValues = engine::OneColorPerInstance("_FlatRimColor");
    return d;
}

// A character's part in the colour its file gives it, its side away from the light the same hue at half
// the value.
std::shared_ptr<Material> JellyModelMaterial(const glm::vec4& baseColor) {
    auto m = std::make_shared<Material>("Jelly");
    m->SetColor("_Color", baseColor);
    m->SetColor("_ColorDimCurve", glm::vec4(glm::vec3(baseColor) * 0.5f, 1.0f));
    return m;
}

}  // namespace

void RegisterGameShaders() {
    static bool done = false;
    if (done) return;
    done = true;
    engine::RegisterShader(JellyDef());
    engine::RegisterShader(SplatDef());
    engine::SetModelMaterialMaker(JellyModelMaterial);
}
