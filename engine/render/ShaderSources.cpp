// The built-in shaders. Every source is written for both GL 3.3 core and GLSL ES 3.00: explicit attribute
// and output locations, no features of either alone.
#include <algorithm>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

// The fog of the mesh shaders, worked out at the corners: the amount is linear in a point's depth (its
// distance from the camera along the view), which is linear across a triangle, so the pixels between
// get it exactly. What is left per pixel is a clamp and a mix.
const char* kFogVertex = R"(
#ifdef FOG
uniform vec3 uCameraForward;
uniform vec2 uFogLinear;  // fog amount = depth * x + y, before clamping
out float vFog;
#define SET_FOG(view) vFog = dot(view, uCameraForward) * uFogLinear.x + uFogLinear.y
#else
#define SET_FOG(view)
#endif
#ifdef FOG_CLIP
uniform vec4 uFogClip;  // keeps the side of the fog's start where dot(view, xyz) + w >= 0
#endif
)";

// The mesh shaders' vertex stage. On a mesh with flat faces (FLAT_FACES, which only the jelly asks for)
// every pixel of a face has the same normal, so the face is lit here once per corner instead of once per
// pixel, and the normal reaches the pixels unit length and uninterpolated.
const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec3 uCameraPos;
out vec3 vView;  // from the camera to the point; flat faces' pixels use it
out vec2 vUv;
#if defined(GLOSS) && !defined(FLAT_FACES)
out float vHalfScale;  // one over the length of the sum of the unit vectors to the light and the viewer
#endif
uniform vec3 uToLight;
#ifdef FLAT_FACES
uniform vec3 uDimLit;    // the dim colour under the light
uniform vec3 uLitDelta;  // from the dim colour to the lit one, under the light
uniform vec2 uShade;     // the light's cosine to the soft band's 0..1: times x, plus y
flat out vec3 vNormal;
flat out vec3 vFaceColor;  // the lit colour
flat out vec2 vFaceShade;  // the normal's cosine with the light, and how lit the face is
#else
out vec3 vNormal;
out float vNdl;  // the normal's cosines with the light and the viewer, times the normal's length
out float vNdv;
#endif
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vView = world.xyz - uCameraPos;
    vUv = aUv;
    SET_FOG(vView);
#ifdef FOG_CLIP
    gl_ClipDistance[0] = dot(vView, uFogClip.xyz) + uFogClip.w;
#endif
#ifdef FLAT_FACES
    vNormal = normalize(uNormalMatrix * aNormal);
    float ndl = dot(vNormal, uToLight);
    float band = clamp(ndl * uShade.x + uShade.y, 0.0, 1.0);
    float lit = band * band * (3.0 - 2.0 * band);
    vFaceColor = uDimLit + lit * uLitDelta;
    vFaceShade = vec2(ndl, lit);
#else
    vNormal = uNormalMatrix * aNormal;
    // A smooth mesh is a fine one: across one of its triangles the direction to the camera turns so little
    // that what depends on it alone (its cosine with the light, the highlight's half vector's length) is
    // worked out here at the corners. The normal's cosines are linear in the interpolated normal, so a pixel
    // only divides them by that normal's length.
    vec3 toEye = -normalize(vView);
    vNdl = dot(vNormal, uToLight);
    vNdv = dot(vNormal, toEye);
#ifdef GLOSS
    vHalfScale = inversesqrt(max(2.0 + 2.0 * dot(uToLight, toEye), 1e-6));
#endif
#endif
    gl_Position = uViewProj * world;
}
)";

// Shared by every lit or fogged fragment shader. A software rasteriser pays for every instruction on every
// pixel, so terms that are constant over a frame come in as uniforms worked out once on the CPU, and
// features a material or the scene does not use are compiled out (FOG, and the shaders' own switches).
const char* kFragmentCommon = R"(
in vec3 vView;  // from the camera to the point, in world space (unit length on smooth meshes)
#ifdef FLAT_FACES
flat in vec3 vNormal;
flat in vec3 vFaceColor;
flat in vec2 vFaceShade;
#else
in vec3 vNormal;
#endif
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform vec3 uToLight;     // unit, towards the light
uniform vec4 uFogColor;
#ifdef FOG
in float vFog;  // the fog amount before clamping
#endif
vec3 ApplyFog(vec3 c) {
#ifdef FOG
    return mix(c, uFogColor.rgb, clamp(vFog, 0.0, 1.0));
#else
    return c;
#endif
}
)";

// Soft toon shading: the lit side takes _Color, the side away from the light _ColorDimCurve, with a soft
// band between them, a glossy highlight (GLOSS) and a rim (RIM) that lifts the silhouette off the
// background. The colours arrive already lit and scaled (see JellyUniforms), a smooth mesh's normal's
// cosines with the light and the viewer arrive worked out at the corners (a flat face's view direction is
// normalised here), and smoothstep's fixed edges are folded into a multiply and an add.
const char* kJellyFragment = R"(
uniform vec4 _Color;
uniform vec3 uDimLit;
uniform vec3 uLitDelta;
uniform vec2 uShade;
uniform vec3 uRimLit;    // the rim's colour times its strength, under the light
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
#ifndef FLAT_FACES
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
#ifdef FLAT_FACES
#if defined(RIM) || defined(GLOSS)
    float invDistance = inversesqrt(dot(vView, vView));
    float ndv = -dot(vNormal, vView) * invDistance;
#endif
    float ndl = vFaceShade.x;
    float lit = vFaceShade.y;
    vec3 c = vFaceColor;
#else
    float invNormal = inversesqrt(dot(vNormal, vNormal));
    float ndl = vNdl * invNormal;
    float ndv = vNdv * invNormal;
    float lit = Ease(clamp(ndl * uShade.x + uShade.y, 0.0, 1.0));
    vec3 c = uDimLit + lit * uLitDelta;
#endif
#ifdef RIM
    float edge = 1.0 - clamp(ndv, 0.0, 1.0);
#ifdef RIM_CUBE
    float rim = edge * edge * edge;  // the usual power, without pow's logarithm and exponential
#else
    float rim = pow(edge, _RimPower);
#endif
    c += rim * uRimLit;
#endif
#ifdef GLOSS
    // the normal's cosine with the half vector, from its cosines with the light and the view; the
    // highlight eases in between cosines 0.955 and 0.985
#ifdef FLAT_FACES
    float halfScale = inversesqrt(max(2.0 - 2.0 * dot(uToLight, vView) * invDistance, 1e-6));
#else
    float halfScale = vHalfScale;
#endif
    float ndh = (ndl + ndv) * halfScale;
    c += (Ease(clamp(ndh * (1.0 / 0.03) - 0.955 / 0.03, 0.0, 1.0)) * lit) * uGlossLit;
#endif
#ifdef PATTERN
    // the colour's own shape, repeated over the surface; the edge is smoothed over about a pixel, measured
    // on the tiled coordinates themselves so that the cells' seams never show
    vec2 cells = vUv * _PatternTiling.xy;
    float d = PatternShape(fract(cells) * 2.0 - 1.0);
    float pixel = 2.0 * length(fwidth(cells)) + 1e-4;
    c = mix(c, _PatternInk.rgb, clamp(0.5 - d / pixel, 0.0, 1.0) * _PatternInk.a);
#endif
    fragColor = vec4(ApplyFog(c), _Color.a);
}
)";

// The jelly's colours under the light, and its soft band as a multiply and an add: smoothstep(-s, s, x)
// eases (x + s) / 2s.
void JellyUniforms(const ShaderProgram& prog, const Material& m, const glm::vec3& light) {
    const glm::vec3 color(m.GetColor("_Color")), dim(m.GetColor("_ColorDimCurve"));
    const float softness = std::max(m.GetFloat("_ShadeSoftness"), 1e-6f);
    // the light's cosine where the shade is half way: above 0 the shade reaches round onto the lit side
    const float offset = m.GetFloat("_ShadeOffset");
    prog.Set("uDimLit", dim * light);
    prog.Set("uLitDelta", (color - dim) * light);
    prog.Set("uShade", glm::vec2(0.5f / softness, 0.5f - offset * 0.5f / softness));
    prog.Set("uRimLit", m.GetFloat("_RimStrength") * glm::mix(glm::vec3(1.0f), color, 0.35f) * light);
    prog.Set("uGlossLit", m.GetFloat("_Gloss") * light);
}

// A flat splash of colour on the floor; its edge is a shade darker so it reads against a floor of the
// same hue. An optional mask cuts out its shape.
const char* kSplatFragment = R"(
uniform vec4 _FlatRimColor;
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

const char* kUnlitFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
    vec4 c = _Color * texture(_MainTex, vUv);
    fragColor = vec4(ApplyFog(c.rgb), c.a);
}
)";

// The sky covers the screen behind everything: _Color1 at the bottom edge, _Color2 at the top. It is drawn
// as a stack of bands, each one screen-wide triangle cut to its rows by the scissor, whose corners carry the
// gradient's line through the band's two edges; so each of its many pixels costs no more than the
// interpolation of one colour, and no triangle edge crosses the screen.
const char* kSkyVertex = R"(
uniform vec4 _Color1;
uniform vec4 _Color2;
uniform float _Exponent;
uniform vec2 uSkyBand;  // the band's lower and upper edge, as fractions of the screen's height
uniform float uSkyDepth;  // just inside the far plane: behind all
SCREEN_LINEAR out vec3 vColor;
vec3 Gradient(float y) {
    float t = pow(y, _Exponent);
    t = t * t * (3.0 - 2.0 * t);
    return mix(_Color1.rgb, _Color2.rgb, t);
}
void main() {
    // (-1, -1), (3, -1), (-1, 3): the screen is the lower left quarter of this triangle
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    float along = (p.y * 0.5 + 0.5 - uSkyBand.x) / (uSkyBand.y - uSkyBand.x);
    vColor = mix(Gradient(uSkyBand.x), Gradient(uSkyBand.y), along);
    gl_Position = vec4(p, uSkyDepth, 1.0);
}
)";
const char* kSkyFragment = R"(
SCREEN_LINEAR in vec3 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    fragColor = vec4(vColor, 1.0);
}
)";

ShaderDef Def(std::string name, std::string vertex, std::string fragment, std::vector<ShaderProperty> props) {
    ShaderDef d;
    d.name = std::move(name);
    d.vertex = std::move(vertex);
    d.fragment = std::move(fragment);
    d.properties = std::move(props);
    return d;
}

std::vector<ShaderDef> MakeDefs() {
    const std::string common = kFragmentCommon;
    const std::string meshVertex = std::string(kFogVertex) + kMeshVertex;
    std::vector<ShaderDef> defs;
    defs.push_back(Def("Jelly", meshVertex, common + kJellyFragment,
                       {{"_Color", PropertyKind::Color, {1, 1, 1, 1}},
                        {"_ColorDimCurve", PropertyKind::Color, {0.5f, 0.5f, 0.5f, 1}},
                        {"_ShadeSoftness", PropertyKind::Float, {0.22f, 0, 0, 0}},
                        {"_ShadeOffset", PropertyKind::Float, {0.0f, 0, 0, 0}},
                        {"_RimPower", PropertyKind::Float, {3.0f, 0, 0, 0}},
                        {"_RimStrength", PropertyKind::Float, {0.35f, 0, 0, 0}},
                        {"_Gloss", PropertyKind::Float, {0.35f, 0, 0, 0}},
                        {"_Pattern", PropertyKind::Float, {0.0f, 0, 0, 0}},
                        {"_PatternShape", PropertyKind::Float, {1.0f, 0, 0, 0}},
                        {"_PatternTiling", PropertyKind::Color, {8.0f, 4.0f, 0, 0}},
                        {"_PatternInk", PropertyKind::Color, {0.1f, 0.07f, 0.22f, 0.85f}}}));
    // _Pattern turns the shapes on; off, the shader is exactly the plain one
    defs.back().switches = {{"_RimStrength", "RIM", {}},
                            {"_Gloss", "GLOSS", {}},
                            {"_RimPower", "RIM_CUBE", 3.0f},
                            {"_Pattern", "PATTERN", {}}};
    defs.back().flatFacesVariant = true;
    defs.back().deriveUniforms = JellyUniforms;
    defs.push_back(Def("Splat", meshVertex, common + kSplatFragment,
                       {{"_FlatRimColor", PropertyKind::Color, {1, 1, 1, 1}},
                        {"_MainTex", PropertyKind::Texture, {1, 1, 1, 1}},
                        {"_EdgeShade", PropertyKind::Float, {0.18f, 0, 0, 0}}}));
    defs.back().cullBack = false;
    defs.back().fillsFaces = false;  // its mask cuts out its shape
    defs.push_back(Def(
        "Unlit", meshVertex, common + kUnlitFragment,
        {{"_Color", PropertyKind::Color, {1, 1, 1, 1}}, {"_MainTex", PropertyKind::Texture, {1, 1, 1, 1}}}));
    defs.push_back(Def("Sky", kSkyVertex, kSkyFragment,
                       {{"_Color1", PropertyKind::Color, {0.55f, 0.8f, 1.0f, 1}},
                        {"_Color2", PropertyKind::Color, {0.2f, 0.45f, 0.95f, 1}},
                        {"_Exponent", PropertyKind::Float, {0.8f, 0, 0, 0}}}));
    defs.back().cullBack = false;
    defs.back().fogged = false;
    return defs;
}

}  // namespace

const std::vector<ShaderDef>& BuiltinShaderDefs() {
    static const std::vector<ShaderDef> defs = MakeDefs();
    return defs;
}

const ShaderDef* FindShaderDef(std::string_view name) {
    for (const ShaderDef& d : BuiltinShaderDefs())
        if (d.name == name) return &d;
    return nullptr;
}

}  // namespace engine
