// The built-in shaders. Every source is written for both GL 3.3 core and GLSL ES 3.00: explicit attribute
// and output locations, no features of either alone.
#include "engine/render/Shader.h"

namespace engine {

namespace {

const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

// Shared by every lit or fogged fragment shader.
const char* kFragmentCommon = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
layout(location = 0) out vec4 fragColor;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;    // the way the light travels
uniform vec3 uLightColor;  // colour times intensity
uniform vec4 uFogColor;
uniform vec3 uFog;         // on (0 or 1), start, end: linear in the distance from the camera
vec3 ApplyFog(vec3 c) {
    if (uFog.x < 0.5) return c;
    float d = distance(vWorldPos, uCameraPos);
    float f = clamp((d - uFog.y) / max(uFog.z - uFog.y, 1e-4), 0.0, 1.0);
    return mix(c, uFogColor.rgb, f);
}
)";

// Soft toon shading: the lit side takes _Color, the side away from the light _ColorDimCurve, with a soft
// band between them, a glossy highlight and a rim that lifts the silhouette off the background.
const char* kJellyFragment = R"(
uniform vec4 _Color;
uniform vec4 _ColorDimCurve;
uniform float _ShadeSoftness;
uniform float _RimPower;
uniform float _RimStrength;
uniform float _Gloss;
void main() {
    vec3 n = normalize(vNormal);
    vec3 l = normalize(-uLightDir);
    vec3 v = normalize(uCameraPos - vWorldPos);
    float ndl = dot(n, l);
    float lit = smoothstep(-_ShadeSoftness, _ShadeSoftness, ndl);
    vec3 c = mix(_ColorDimCurve.rgb, _Color.rgb, lit);
    float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), _RimPower) * _RimStrength;
    c += rim * mix(vec3(1.0), _Color.rgb, 0.35);
    float spec = smoothstep(0.955, 0.985, dot(n, normalize(l + v))) * _Gloss * lit;
    c += vec3(spec);
    fragColor = vec4(ApplyFog(c * uLightColor), _Color.a);
}
)";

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

// The sky covers the screen behind everything: _Color1 at the bottom edge, _Color2 at the top.
const char* kSkyVertex = R"(
out vec2 vScreen;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vScreen = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.99999, 1.0);  // just inside the far plane: behind all, clipped by nothing
}
)";
const char* kSkyFragment = R"(
in vec2 vScreen;
layout(location = 0) out vec4 fragColor;
uniform vec4 _Color1;
uniform vec4 _Color2;
uniform float _Exponent;
void main() {
    float t = pow(clamp(vScreen.y, 0.0, 1.0), _Exponent);
    t = t * t * (3.0 - 2.0 * t);
    fragColor = vec4(mix(_Color1.rgb, _Color2.rgb, t), 1.0);
}
)";

std::vector<ShaderDef> MakeDefs() {
    const std::string common = kFragmentCommon;
    std::vector<ShaderDef> defs;
    defs.push_back({"Jelly",
                    kMeshVertex,
                    common + kJellyFragment,
                    {{"_Color", PropertyKind::Color, {1, 1, 1, 1}},
                     {"_ColorDimCurve", PropertyKind::Color, {0.5f, 0.5f, 0.5f, 1}},
                     {"_ShadeSoftness", PropertyKind::Float, {0.22f, 0, 0, 0}},
                     {"_RimPower", PropertyKind::Float, {3.0f, 0, 0, 0}},
                     {"_RimStrength", PropertyKind::Float, {0.35f, 0, 0, 0}},
                     {"_Gloss", PropertyKind::Float, {0.35f, 0, 0, 0}}},
                    RenderQueue::Opaque,
                    true});
    defs.push_back({"Splat",
                    kMeshVertex,
                    common + kSplatFragment,
                    {{"_FlatRimColor", PropertyKind::Color, {1, 1, 1, 1}},
                     {"_MainTex", PropertyKind::Texture, {1, 1, 1, 1}},
                     {"_EdgeShade", PropertyKind::Float, {0.18f, 0, 0, 0}}},
                    RenderQueue::Opaque,
                    false});
    defs.push_back(
        {"Unlit",
         kMeshVertex,
         common + kUnlitFragment,
         {{"_Color", PropertyKind::Color, {1, 1, 1, 1}}, {"_MainTex", PropertyKind::Texture, {1, 1, 1, 1}}},
         RenderQueue::Opaque,
         true});
    defs.push_back({"Sky",
                    kSkyVertex,
                    kSkyFragment,
                    {{"_Color1", PropertyKind::Color, {0.55f, 0.8f, 1.0f, 1}},
                     {"_Color2", PropertyKind::Color, {0.2f, 0.45f, 0.95f, 1}},
                     {"_Exponent", PropertyKind::Float, {0.8f, 0, 0, 0}}},
                    RenderQueue::Opaque,
                    false});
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
