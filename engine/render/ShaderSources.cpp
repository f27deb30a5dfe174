// The engine's own shaders and the stages every mesh shader shares. Every source is written for both GL 3.3
// core and GLSL ES 3.00: explicit attribute and output locations, no features of either alone.
#include "engine/render/ShaderSources.h"

#include <algorithm>

#include "engine/render/Material.h"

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
)";

// The mesh shaders' vertex stage, in two parts with the shader's own face lighting between them. On a mesh
// with flat faces (FLAT_FACES, for shaders that have that variant) every pixel of a face has the same
// normal, so the face is lit here once per corner instead of once per pixel, and the normal reaches the
// pixels unit length and uninterpolated.
const char* kMeshVertexInputs = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef SKINNED
// Up to four joints a vertex; each joint's matrix takes the bind pose to the joint's pose, in the mesh's
// own space.
layout(location = 3) in vec4 aJoints;
layout(location = 4) in vec4 aWeights;
uniform mat4 uJoints[32];
#endif
#ifdef INSTANCED
// one object of an instanced draw: where it stands, how its normals turn, and its own values, which its
// pixels get unchanged (see ShaderDef::instanceValues)
layout(location = 5) in mat4 aModel;
layout(location = 9) in mat3 aNormalMatrix;
layout(location = 12) in vec4 aInstance0;
layout(location = 13) in vec4 aInstance1;
layout(location = 14) in vec4 aInstance2;
flat out vec4 vInstance0;
flat out vec4 vInstance1;
flat out vec4 vInstance2;
#define MODEL aModel
#define NORMAL_MATRIX aNormalMatrix
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
#define MODEL uModel
#define NORMAL_MATRIX uNormalMatrix
#endif
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
out vec3 vView;  // from the camera to the point; flat faces' pixels use it
out vec2 vUv;
#if defined(GLOSS) && !defined(FLAT_FACES)
out float vHalfScale;  // one over the length of the sum of the unit vectors to the light and the viewer
#endif
uniform vec3 uToLight;
#ifdef FLAT_FACES
flat out vec3 vNormal;
#else
out vec3 vNormal;
out float vNdl;  // the normal's cosines with the light and the viewer, times the normal's length
out float vNdv;
#endif
)";
const char* kMeshVertexMain = R"(
void main() {
#ifdef SKINNED
    mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
    vec3 position = (skin * vec4(aPosition, 1.0)).xyz;
    // joints turn and move but are not sheared, so the skin's own rotation carries the normals
    vec3 normal = mat3(skin) * aNormal;
#else
    vec3 position = aPosition;
    vec3 normal = aNormal;
#endif
#ifdef INSTANCED
    vInstance0 = aInstance0;
    vInstance1 = aInstance1;
    vInstance2 = aInstance2;
#endif
    vec4 world = MODEL * vec4(position, 1.0);
    vView = world.xyz - uCameraPos;
    vUv = aUv;
    SET_FOG(vView);
#ifdef FLAT_FACES
    vNormal = normalize(NORMAL_MATRIX * normal);
    LightFace(vNormal);
#else
    vNormal = NORMAL_MATRIX * normal;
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
#ifdef INSTANCED
flat in vec4 vInstance0;
flat in vec4 vInstance1;
flat in vec4 vInstance2;
#endif
vec3 ApplyFog(vec3 c) {
#ifdef FOG
    return mix(c, uFogColor.rgb, clamp(vFog, 0.0, 1.0));
#else
    return c;
#endif
}
)";

const char* kUnlitFragment = R"(
#ifdef INSTANCED
#define _Color vInstance0
#else
uniform vec4 _Color;
#endif
uniform sampler2D _MainTex;
void main() {
    vec4 c = _Color * texture(_MainTex, vUv);
    fragColor = vec4(ApplyFog(c.rgb), c.a);
}
)";

// The sky covers the screen behind everything: _Color1 at the bottom edge, _Color2 at the top. It is drawn
// as triangles given in pixels, each inside one band of rows, whose corners carry the gradient's line
// through the band's two edges; so each of its many pixels costs no more than the interpolation of one
// colour.
const char* kSkyVertex = R"(
layout(location = 0) in vec2 aPosition;
uniform vec4 _Color1;
uniform vec4 _Color2;
uniform float _Exponent;
uniform vec2 uSkyScreen;    // the screen's size in pixels
uniform float uSkyBandRows;
uniform float uSkyDepth;    // just inside the far plane: behind all
uniform float uSkyBeyond;   // how far the viewport reaches beyond either side of the screen, in pixels
SCREEN_LINEAR out vec3 vColor;
vec3 Gradient(float y) {
    float t = pow(y, _Exponent);
    t = t * t * (3.0 - 2.0 * t);
    return mix(_Color1.rgb, _Color2.rgb, t);
}
void main() {
    // a corner on a band's edge is where both bands have the edge's colour
    float y0 = floor(aPosition.y / uSkyBandRows) * uSkyBandRows;
    float y1 = min(y0 + uSkyBandRows, uSkyScreen.y);
    float along = y1 > y0 ? (aPosition.y - y0) / (y1 - y0) : 0.0;
    vColor = mix(Gradient(y0 / uSkyScreen.y), Gradient(y1 / uSkyScreen.y), along);
    vec2 view = uSkyScreen + vec2(2.0 * uSkyBeyond, 0.0);
    gl_Position = vec4((aPosition + vec2(uSkyBeyond, 0.0)) / view * 2.0 - 1.0, uSkyDepth, 1.0);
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

}  // namespace

std::string MeshVertexStage(std::string_view faceLighting) {
    std::string s = std::string(kFogVertex) + kMeshVertexInputs;
    s += faceLighting;
    return s + kMeshVertexMain;
}

std::string MeshFragmentStage(std::string_view main) {
    return kFragmentCommon + std::string(main);
}

InstanceValues OneColorPerInstance(std::string property) {
    return [property = std::move(property)](const Material& m, const glm::vec3&, glm::vec4(&values)[3]) {
        values[0] = m.GetColor(property);
    };
}

void ReadOnlyWith(ShaderDef& def, std::string_view define,
                  std::initializer_list<std::string_view> properties) {
    const auto w = std::find_if(def.switches.begin(), def.switches.end(),
                                [&](const ShaderSwitch& s) { return s.define == define; });
    if (w == def.switches.end())
        throw ShaderError("shader \"" + def.name + "\" has no switch " + std::string(define));
    for (ShaderProperty& p : def.properties)
        if (std::find(properties.begin(), properties.end(), p.name) != properties.end())
            p.onlyWithSwitch = static_cast<int>(w - def.switches.begin());
}

std::vector<ShaderDef> EngineShaderDefs() {
    std::vector<ShaderDef> defs;
    defs.push_back(Def("Unlit", MeshVertexStage(), MeshFragmentStage(kUnlitFragment),
                       {{"_Color", PropertyKind::Color, {1, 1, 1, 1}, true},
                        {"_MainTex", PropertyKind::Texture, {1, 1, 1, 1}}}));
    defs.back().instanceValues = OneColorPerInstance("_Color");
    defs.push_back(Def("Sky", kSkyVertex, kSkyFragment,
                       {{"_Color1", PropertyKind::Color, {0.55f, 0.8f, 1.0f, 1}},
                        {"_Color2", PropertyKind::Color, {0.2f, 0.45f, 0.95f, 1}},
                        {"_Exponent", PropertyKind::Float, {0.8f, 0, 0, 0}}}));
    defs.back().cullBack = false;
    defs.back().fogged = false;
    return defs;
}

}  // namespace engine
