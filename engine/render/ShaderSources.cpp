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
#ifdef TRACED
uniform vec4 uTraced;        // the kind (1 torus, 2 pipe) and its sizes, as TracedShape gives them
// the ray of a pixel, in the mesh's own space, where the shape is described
out vec3 vObject;
flat out vec3 vObjectCamera;
flat out mat3 vObjectNormals;  // turns the shape's normals into the world's
// A corner of what is drawn over a traced shape (see TracedShape::drawn).
void PlaceTracedCorner() {
    mat4 toObject = inverse(MODEL);
    vObjectCamera = (toObject * vec4(uCameraPos, 1.0)).xyz;
    vObjectNormals = NORMAL_MATRIX;
    if (uTraced.x < 1.5) {
        // across the centre line, square to the view of it, away from the ring's middle
        vec3 toCentre = aPosition - vObjectCamera;
        vec3 across = normalize(cross(toCentre, aNormal));
        if (dot(across, aPosition) < 0.0) across = -across;
        // seen in perspective, the tube's outline round this point lies a little beyond its radius
        float reach = uTraced.z * inversesqrt(max(1.0 - uTraced.z * uTraced.z / dot(toCentre, toCentre), 1e-6));
        vObject = aPosition + across * (aUv.x * reach + aUv.y);
        vec4 world = MODEL * vec4(vObject, 1.0);
        vView = world.xyz - uCameraPos;
        gl_Position = uViewProj * world;
        return;
    }
    // An octagon round the pipe on the screen (its every corner in front of the camera: see the renderer),
    // at a depth inside the view; a pixel's ray is the same at any depth, and its surface is found from the
    // camera on. Its sides lie square to eight directions 45 degrees apart, each as far out as the
    // farthest corner of an eight-sided prism round the pipe, and this corner is where two of them meet.
    mat4 toClip = uViewProj * MODEL;
    const float kEighth = 0.78539816;
    vec2 dirA = vec2(cos(aPosition.x * kEighth), sin(aPosition.x * kEighth));
    vec2 dirB = vec2(cos((aPosition.x + 1.0) * kEighth), sin((aPosition.x + 1.0) * kEighth));
    float reachA = -1e30, reachB = -1e30;
    float around = uTraced.y * 1.0823922;  // the outer radius over cos(22.5 degrees)
    for (int i = 0; i < 16; ++i) {
        float a = float(i / 2) * kEighth;
        vec3 corner = vec3(around * cos(a), (i & 1) != 0 ? uTraced.w : -uTraced.w, around * sin(a));
        vec4 q = toClip * vec4(corner, 1.0);
        vec2 p = q.xy / q.w;
        reachA = max(reachA, dot(p, dirA));
        reachB = max(reachB, dot(p, dirB));
    }
    // where dot(p, dirA) = reachA meets dot(p, dirB) = reachB
    float det = dirA.x * dirB.y - dirA.y * dirB.x;
    vec2 meet = vec2(reachA * dirB.y - reachB * dirA.y, dirA.x * reachB - dirB.x * reachA) / det;
    gl_Position = vec4(meet, 0.0, 1.0);
    vec4 world = inverse(uViewProj) * gl_Position;
    vView = world.xyz / world.w - uCameraPos;
    vObject = (toObject * vec4(world.xyz / world.w, 1.0)).xyz;
}
#endif
)";
// The instance values are copied before the traced path, which returns early: PlaceTracedCorner
// has set the position and the ray, and the fragment stage finds normal, uv and fog. Joint weights
// are used as given, so they have to sum to 1: weights (0.75, 0.25, 0, 0) blend three parts of the
// first matrix with one of the second. A smooth normal keeps its length: at length 2 and 60
// degrees from the light, vNdl is 1, and the pixel's division by 2 gives the cosine 0.5. With
// light and viewer in one direction, vHalfScale is 1 / sqrt(4) = 0.5.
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
#ifdef TRACED
    PlaceTracedCorner();
    return;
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
#ifdef TRACED
// found for each pixel by TRACE_SURFACE
vec3 vNormal;
vec2 vUv;
float vFog;
vec3 vTracedView;
#else
#ifdef FLAT_FACES
flat in vec3 vNormal;
#else
in vec3 vNormal;
#endif
in vec2 vUv;
#ifdef FOG
in float vFog;  // the fog amount before clamping
#endif
#endif
layout(location = 0) out vec4 fragColor;
uniform vec3 uToLight;     // unit, towards the light
uniform vec4 uFogColor;
#ifdef TRACED
in vec3 vObject;
flat in vec3 vObjectCamera;
flat in mat3 vObjectNormals;
uniform vec4 uTraced;  // the kind (1 torus, 2 pipe) and its sizes, as TracedShape gives them
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
#ifdef FOG
uniform vec3 uCameraForward;
uniform vec2 uFogLinear;
#endif
const float kTurn = 6.2831853;
// Round the y axis, as the meshes' texture coordinates go: 0 at +x, a quarter at +z.
float AroundY(vec3 p) {
    return fract(atan(p.z, p.x) / kTurn + 1.0);
}
// The first point of a torus lying in the XZ plane on the ray o + t d, o + d being a point of its band. A
// point's nearest centre-line point fixes the sphere of the tube's radius it lies on; the ray meets that
// sphere nearer the torus's own surface each time. Started from the band's own point, beside the centre
// line, three steps find it to well within a pixel for every view the torus is traced from (see
// TracedShape::minAxisCosine).
bool TraceTorus(vec3 o, vec3 d, out float t, out vec3 normal, out vec2 uv) {
    float major = uTraced.y, minor = uTraced.z;
    float dd = dot(d, d);
    // from the band's own point, which lies beside the centre line near the surface's point
    vec3 p = o + d;
    bool hit = false;
    vec3 centre = vec3(0.0);
    for (int i = 0; i < 3; ++i) {
        centre = vec3(p.x, 0.0, p.z) * (major * inversesqrt(max(dot(p.xz, p.xz), 1e-12)));
        vec3 oc = o - centre;
        float along = dot(oc, d);
        float disc = along * along - dd * (dot(oc, oc) - minor * minor);
        hit = disc >= 0.0;
        // where it meets the sphere, or where it passes nearest it
        t = (-along - sqrt(max(disc, 0.0))) / dd;
        p = o + t * d;
    }
    centre = vec3(p.x, 0.0, p.z) * (major * inversesqrt(max(dot(p.xz, p.xz), 1e-12)));
    normal = (p - centre) / minor;
    // Mesh::Torus goes round the tube from its outer edge, through the bottom, the inside and the top
    float outward = length(p.xz) - major;
    uv = vec2(AroundY(p), atan(-p.y, -outward) / kTurn + 0.5);
    return hit;
}
// The first point of an open pipe along y (outer radius, inner radius, half height) on the ray o + t d from
// outside it: its outer wall, the rim that faces the ray, or its inner wall seen across the hole.
bool TracePipe(vec3 o, vec3 d, out float t, out vec3 normal, out vec2 uv) {
    float outer = uTraced.y, inner = uTraced.z, halfHeight = uTraced.w;
    float a = max(dot(d.xz, d.xz), 1e-20);
    float b = dot(o.xz, d.xz);
    float oo = dot(o.xz, o.xz);
    t = 1e30;
    float disc = b * b - a * (oo - outer * outer);
    if (disc >= 0.0) {
        float s = (-b - sqrt(disc)) / a;
        vec3 p = o + s * d;
        if (s > 0.0 && abs(p.y) <= halfHeight) {
            t = s;
            normal = vec3(p.x, 0.0, p.z) / outer;
            uv = vec2(AroundY(p), 0.5 + 0.5 * p.y / halfHeight);
        }
    }
    if (d.y != 0.0) {
        float side = d.y < 0.0 ? 1.0 : -1.0;
        float s = (side * halfHeight - o.y) / d.y;
        vec3 p = o + s * d;
        float r2 = dot(p.xz, p.xz);
        if (s > 0.0 && s < t && r2 >= inner * inner && r2 <= outer * outer) {
            t = s;
            normal = vec3(0.0, side, 0.0);
            // the top rim runs from the outer edge in, the bottom one from the inner edge out
            float across = (sqrt(r2) - inner) / (outer - inner);
            uv = vec2(AroundY(p), side > 0.0 ? 1.0 - across : across);
        }
    }
    disc = b * b - a * (oo - inner * inner);
    if (disc >= 0.0) {
        float s = (-b + sqrt(disc)) / a;
        vec3 p = o + s * d;
        if (s > 0.0 && s < t && abs(p.y) <= halfHeight) {
            t = s;
            normal = vec3(-p.x, 0.0, -p.z) / inner;
            uv = vec2(AroundY(p), 0.5 - 0.5 * p.y / halfHeight);
        }
    }
    return t < 1e29;
}
void TraceSurface() {
    float t;
    vec3 normal;
    vec2 uv;
    vec3 d = vObject - vObjectCamera;
    bool hit = uTraced.x < 1.5 ? TraceTorus(vObjectCamera, d, t, normal, uv)
                               : TracePipe(vObjectCamera, d, t, normal, uv);
    if (!hit) discard;
    vNormal = normalize(vObjectNormals * normal);
    vUv = uv;
    // the ray's parameter is the same in the world: the camera plus t times the view to the shell's point
    vTracedView = vView * t;
    vec4 clip = uViewProj * vec4(uCameraPos + vTracedView, 1.0);
    gl_FragDepth = 0.5 + 0.5 * clip.z / clip.w;
#ifdef FOG
    vFog = dot(vTracedView, uCameraForward) * uFogLinear.x + uFogLinear.y;
#endif
}
#define TRACE_SURFACE() TraceSurface()
#else
#define TRACE_SURFACE()
#endif
// How far the texture coordinates move from one pixel to the next. A traced shape's go once round and
// jump back where they start; there the coordinate half a turn on is smooth, so the smaller of the two
// moves is the true one.
vec2 UvWidth() {
#ifdef TRACED
    return min(fwidth(vUv), fwidth(fract(vUv + 0.5)));
#else
    return fwidth(vUv);
#endif
}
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

// TRACE_SURFACE has to run before vUv is read, since in the TRACED variant it is what fills it in;
// elsewhere it expands to nothing. When INSTANCED, _Color is a macro for vInstance0, so the same
// main serves both ways of drawing. Fog changes only the colour; alpha stays that of _Color times
// the texture.
const char* kUnlitFragment = R"(
#ifdef INSTANCED
#define _Color vInstance0
#else
uniform vec4 _Color;
#endif
uniform sampler2D _MainTex;
void main() {
    TRACE_SURFACE();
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

// Fills in only what every definition needs. The rest keeps ShaderDef's defaults: opaque, back
// faces culled, fogged, filling its faces, with no switches, variants or instancing. The caller
// changes what differs on the result.
ShaderDef Def(std::string name, std::string vertex, std::string fragment, std::vector<ShaderProperty> props) {
    ShaderDef d;
    d.name = std::move(name);
    d.vertex = std::move(vertex);
    d.fragment = std::move(fragment);
    d.properties = std::move(props);
    return d;
}

}  // namespace

// Joins the parts in the order GLSL needs, since a name must be declared before it is used: the
// fog macro, the inputs and uniforms, the shader's own face lighting, then main. A shader with a
// FLAT_FACES variant has to define LightFace taking a vec3 in that middle part. Main calls it with
// the unit world normal once vView and vUv are set, so it can read those and uToLight. The text
// has no #version line, because ShaderProgram puts the header before it.
std::string MeshVertexStage(std::string_view faceLighting) {
    // The first operand has to be a std::string, as two plain C strings cannot be added.
    std::string s = std::string(kFogVertex) + kMeshVertexInputs;
    s += faceLighting;
    return s + kMeshVertexMain;
}

// The common part goes first, so the given text can use vNormal, vUv, uToLight, fragColor,
// ApplyFog and UvWidth, and must not declare them again. It has to supply main itself, and any
// uniforms of its own.
std::string MeshFragmentStage(std::string_view main) {
    return kFragmentCommon + std::string(main);
}

// For shaders whose one per-instance property is a colour. The returned function keeps its own
// copy of the property's name, so it can outlive this call.
InstanceValues OneColorPerInstance(std::string property) {
    return [property = std::move(property)](const Material& m, const glm::vec3&, glm::vec4(&values)[3]) {
        // Element 0 becomes aInstance0 and reaches the pixels as vInstance0, which is where the
        // INSTANCED variant has to read the colour. Elements 1 and 2 are left as the caller had
        // them, so such a shader must not rely on them.
        values[0] = m.GetColor(property);
    };
}

// Marks the named properties as read only by the part that the switch with this define compiles
// in. Call it once the definition's switches and properties are both filled in. What is stored is
// the switch's position, so putting another switch before it later would make the mark point at
// the wrong one. A property holds one mark: a second call naming it replaces the first.
void ReadOnlyWith(ShaderDef& def, std::string_view define,
                  std::initializer_list<std::string_view> properties) {
    // Where several switches share a define, the first of them is taken.
    const auto w = std::find_if(def.switches.begin(), def.switches.end(),
                                [&](const ShaderSwitch& s) { return s.define == define; });
    // Without this check a mistyped define would store the number of switches as the index, one
    // past the last: 3 for a shader with switches 0 to 2.
    if (w == def.switches.end())
        throw ShaderError("shader \"" + def.name + "\" has no switch " + std::string(define));
    // The index is the distance from the first switch, so a define found in the second one stores
    // 1. Properties not named keep what they had, -1 by default. A name that matches no property
    // changes nothing.
    for (ShaderProperty& p : def.properties)
        if (std::find(properties.begin(), properties.end(), p.name) != properties.end())
            p.onlyWithSwitch = static_cast<int>(w - def.switches.begin());
}

// Builds the definitions anew on each call; the registry calls it once, on first use, and moves
// them into its deque. "Unlit" and "Sky" are therefore taken before a game's first shader is
// added, and registering either name again throws. The lines that adjust defs.back() have to
// follow their own push_back directly, before the next one.
std::vector<ShaderDef> EngineShaderDefs() {
    std::vector<ShaderDef> defs;
    // The final true marks _Color as per instance, so objects that differ only in colour can share
    // a draw, while different textures keep them apart. With both defaults white, an unset
    // material comes out plain white before fog.
    defs.push_back(Def("Unlit", MeshVertexStage(), MeshFragmentStage(kUnlitFragment),
                       {{"_Color", PropertyKind::Color, {1, 1, 1, 1}, true},
                        {"_MainTex", PropertyKind::Texture, {1, 1, 1, 1}}}));
    // Has to cover what is marked perInstance above: the INSTANCED variant takes _Color from
    // vInstance0, which this fills from each object's material.
    defs.back().instanceValues = OneColorPerInstance("_Color");
    // Possible because the fragment main starts with TRACE_SURFACE and the vertex stage is the
    // shared one, which holds PlaceTracedCorner.
    defs.back().tracedVariant = true;
    // Uses neither shared mesh stage: its corners come in pixels and need no model or view matrix.
    // A float's default sits in x, so _Exponent is 0.8, and below 1 it brings the top colour
    // further down. At a band edge halfway up the screen, 0.5 to the power 0.8 is about 0.574,
    // which the smoothing step turns into 0.61, so the colour there is 61% _Color2; an exponent of
    // 1 would give 50%.
    defs.push_back(Def("Sky", kSkyVertex, kSkyFragment,
                       {{"_Color1", PropertyKind::Color, {0.55f, 0.8f, 1.0f, 1}},
                        {"_Color2", PropertyKind::Color, {0.2f, 0.45f, 0.95f, 1}},
                        {"_Exponent", PropertyKind::Float, {0.8f, 0, 0, 0}}}));
    // With culling off, the winding of the sky's triangles does not matter.
    defs.back().cullBack = false;
    // Neither sky source has a FOG part, so defining FOG would change nothing in them.
    defs.back().fogged = false;
    return defs;
}

}  // namespace engine
