#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "engine/core/DrawPoses.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Deformer.h"
#include "engine/render/GL.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ScreenScale.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/ViewFrustum.h"

namespace engine {

namespace {

struct Overlay {
    std::string name;
    OverlayPass pass;
};
std::vector<Overlay>& Overlays() {
    static std::vector<Overlay> list;
    return list;
}

// Particles are small: their fog is worked out at the corners, and the fogged colour is what the pixels get.
const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec2 uFogLinear;
uniform vec4 uFogColor;
// a billboard: its corners share one depth, so its coordinates are linear on the screen
SCREEN_LINEAR out vec2 vUv;
// a particle faces the camera, so its corners share one depth: its fogged colour is the same at all of them
flat out vec4 vColor;
void main() {
    vUv = aUv * 2.0 - 1.0;
    float fog = clamp(dot(aPosition - uCameraPos, uCameraForward) * uFogLinear.x + uFogLinear.y, 0.0, 1.0);
    vColor = vec4(mix(aColor.rgb, uFogColor.rgb, fog), aColor.a);
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";
// A soft round puff: full inside 0.55 of its radius, easing out to nothing at the edge.
const char* kParticleFragment = R"(
SCREEN_LINEAR in vec2 vUv;
flat in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
    float t = clamp(length(vUv) * (1.0 / 0.45) - 0.55 / 0.45, 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * (1.0 - t * t * (3.0 - 2.0 * t)));
}
)";

}  // namespace

// One object of an instanced draw, as the INSTANCED variant's attributes read it.
struct Renderer::InstanceRecord {
    glm::mat4 model;
    glm::mat3 normalMatrix;
    glm::vec4 values[3];  // its material's own values (see ShaderDef::instanceValues)
};

// An instanced draw of list items that go together, nearest first.
struct Renderer::Batch {
    const DrawItem* lead;  // the nearest; its material gives what the others share with it
    uint32_t firstInstance;
    uint32_t instanceCount;
    float pixels;  // about the screen area they cover together
};

struct Renderer::ListingView {
    float pixelsPerUnit;  // pixels one world unit spans at depth 1, to pick round meshes' versions by size
    glm::vec2 size;       // the screen's, in pixels
    bool skyCovers;       // whether the sky fills what nothing covers, so occluders can spare it
    bool fog;
    ViewFrustum frustum;  // meshes wholly outside it are left out
    float nearClip;       // the depth of the near plane
};

struct Renderer::DrawItem {
    const Mesh* mesh;
    const Material* material;
    const ShaderDef* def;  // the material's shader, or Unlit for one that names none
    glm::mat4 model;
    float distance;
    bool fogged;     // whether it is drawn with fog (see CollectRenderer)
    float pixels;    // about the screen area it covers
    uint32_t order;  // its place in the scene's walk, which breaks ties between equal distances
    const SkinnedMeshRenderer* skin = nullptr;  // its joint matrices, for a skinned mesh
    uint32_t firstIndex = 0;                    // the slot's share of the mesh's triangles
    uint32_t indexCount = 0;
    const TracedShape* traced = nullptr;  // the shape whose shell `mesh` is, found per pixel
};

namespace {

// The sky's depth in normalised device coordinates: just inside the far plane, behind all.
constexpr float kSkyDepth = 0.99999f;

// The sky's gradient is worked out at the edges of bands of rows and runs straight between them. With at
// least 24 bands (thinner ones on a small screen) its curve shows no corners at 8 bits a channel; bands 64
// rows high, a software rasteriser's tile height, keep most tiles within one band's triangles.
int SkyBandRows(int height) {
    return std::clamp(height / 24, 1, 64);
}
// How far inside the viewport's ends the sky's outermost corners stay, in pixels, so that rounding never
// puts one outside and has it clipped.
constexpr int kSkyReachSlack = 16;
// A mesh smaller than a rasteriser's tile on the screen is not worth outlining to spare the sky behind it.
constexpr float kOccluderMinPixels = 64.0f * 64.0f;
// The share of the screen from which a blended mesh wholly nearer than the fog's start is drawn without fog.
constexpr float kFogFreeMinShare = 1.0f / 16.0f;

}  // namespace

void Renderer::AddOverlay(std::string name, OverlayPass pass) {
    for (Overlay& o : Overlays())
        if (o.name == name) {
            o.pass = std::move(pass);
            return;
        }
    Overlays().push_back({std::move(name), std::move(pass)});
}

Renderer::Renderer()
    : white_(Texture::Solid(255, 255, 255, 255)), generation_(LiveGlGeneration()), es_(GlContextIsEs()) {}

Renderer::~Renderer() {
    if (generation_ != LiveGlGeneration()) return;  // the context and everything in it are gone
    if (instanceVbo_ != 0) glDeleteBuffers(1, &instanceVbo_);
    if (particleVao_ != 0) {
        glDeleteVertexArrays(1, &particleVao_);
        glDeleteBuffers(1, &particleVbo_);
        glDeleteBuffers(1, &particleEbo_);
    }
}

const ShaderProgram& Renderer::Program(std::string_view name, std::string_view vertex,
                                       std::string_view fragment) {
    auto it = programs_.find(name);
    if (it == programs_.end())
        it = programs_
                 .emplace(std::string(name),
                          std::make_unique<ShaderProgram>(std::string(name), std::string(vertex),
                                                          std::string(fragment), es_))
                 .first;
    return *it->second;
}

const ShaderProgram& Renderer::MaterialProgram(const ShaderDef& def) {
    return MaterialProgram(def, ~(kFlatFacesVariant | kTracedVariant));
}

uint32_t Renderer::Variant(const ShaderDef& def, const Material& m, bool fog, bool flatFaces) {
    uint32_t v = fog && def.fogged ? 1u : 0u;
    if (flatFaces && def.flatFacesVariant) v |= kFlatFacesVariant;
    for (size_t i = 0; i < def.switches.size() && i < kMaxSwitches; ++i)
        if (const ShaderSwitch& w = def.switches[i];
            w.equals ? m.GetFloat(w.property) == *w.equals : m.GetFloat(w.property) != 0.0f)
            v |= 2u << i;
    return v;
}

const ShaderProgram& Renderer::MaterialProgram(const ShaderDef& def, uint32_t variant) {
    if (!def.fogged) variant &= ~1u;
    const bool flat = def.flatFacesVariant && (variant & kFlatFacesVariant) != 0;
    const bool skinned = (variant & kSkinnedVariant) != 0;
    const bool instanced = (variant & kInstancedVariant) != 0;
    const bool traced = def.tracedVariant && (variant & kTracedVariant) != 0 && !flat && !skinned;
    if (def.switches.size() < kMaxSwitches) variant &= (2u << def.switches.size()) - 1u;
    if (flat) variant |= kFlatFacesVariant;
    if (skinned) variant |= kSkinnedVariant;
    if (instanced) variant |= kInstancedVariant;
    if (traced) variant |= kTracedVariant;
    const auto key = std::make_pair(&def, variant);
    if (auto it = materialPrograms_.find(key); it != materialPrograms_.end()) return *it->second;
    std::string name = def.name + "#" + std::to_string(variant);
    if (auto it = programs_.find(name); it != programs_.end()) {
        it->second->LocateProperties(def.properties);
        return *materialPrograms_.emplace(key, it->second.get()).first->second;
    }
    std::string defines = variant & 1u ? "#define FOG\n" : "";
    if (flat) defines += "#define FLAT_FACES\n";
    if (skinned) defines += "#define SKINNED\n";
    if (instanced) defines += "#define INSTANCED\n";
    if (traced) defines += "#define TRACED\n";
    for (size_t i = 0; i < def.switches.size() && i < kMaxSwitches; ++i)
        if (variant & (2u << i)) defines += "#define " + def.switches[i].define + "\n";
    const ShaderProgram& prog = Program(name, defines + def.vertex, defines + def.fragment);
    prog.LocateProperties(def.properties);
    materialPrograms_.emplace(key, &prog);
    return prog;
}

void Renderer::ApplyMaterial(const ShaderProgram& prog, const ShaderDef& def, const Material& m) {
    int unit = 0;
    for (size_t i = 0; i < def.properties.size(); ++i) {
        const ShaderProperty& p = def.properties[i];
        const int location = prog.PropertyLocation(i);
        switch (p.kind) {
            case PropertyKind::Color:
                ShaderProgram::SetAt(location, m.GetColor(p.name));
                break;
            case PropertyKind::Float:
                ShaderProgram::SetAt(location, m.GetFloat(p.name));
                break;
            case PropertyKind::Texture: {
                glActiveTexture(GL_TEXTURE0 + unit);
                auto tex = m.GetTexture(p.name);
                (tex ? *tex : *white_).Bind();
                ShaderProgram::SetAt(location, unit);
                ++unit;
                break;
            }
        }
    }
    glActiveTexture(GL_TEXTURE0);
    if (def.deriveUniforms) def.deriveUniforms(prog, m, frame_.lightColor);
}

void Renderer::Render(Scene& scene) {
    Screen& s = scene.Service<Screen>();
    Render(scene, {s.Width(), s.Height()});
}

void Renderer::Render(Scene& scene, glm::ivec2 size) {
    stats_ = {};
    glViewport(0, 0, size.x, size.y);
    Camera* cam = Camera::Main(scene);
    const bool skyCovers = ClearTarget(scene, cam);
    if (cam != nullptr) {
        CollectDraws(scene, SetUpFrame(scene, *cam, size, skyCovers));
        SortDraws();
        BatchDraws();

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // views mirror GL's handedness (see Camera::ViewMatrix), so outward faces wind clockwise on screen
        glFrontFace(GL_CW);
        framed_.clear();
        handOver_.BeginFrame(static_cast<float>(size.x) * static_cast<float>(size.y));

        glDisable(GL_BLEND);
        DrawSky(scene, size);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        DrawBatches(opaqueBatches_);

        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawBatches(transparentBatches_);
        DrawParticles(scene, *cam);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glFrontFace(GL_CCW);
    }

    for (Overlay& o : Overlays()) o.pass(scene, *this, size);
    glBindVertexArray(0);
}

// Clears to the camera's background; returns whether the sky will cover what nothing else does, in which
// case only the depth needs clearing.
bool Renderer::ClearTarget(Scene& scene, const Camera* cam) {
    const glm::vec4 bg = cam ? cam->backgroundColor : glm::vec4(0, 0, 0, 1);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    RenderSettings& rs = scene.Service<RenderSettings>();
    const bool skyCovers = cam != nullptr && rs.skybox && rs.skybox->ShaderName() == "Sky";
    glClear(skyCovers ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    handOver_.AfterClear();
    return skyCovers;
}

// The camera, the fog and the light for the frame's programs.
Renderer::ListingView Renderer::SetUpFrame(Scene& scene, const Camera& cam, glm::ivec2 size, bool skyCovers) {
    const RenderSettings& rs = scene.Service<RenderSettings>();
    const glm::mat4 view = cam.ViewMatrix();
    const glm::mat4 proj =
        cam.ProjectionMatrix(static_cast<float>(size.x) / static_cast<float>(std::max(1, size.y)));
    glm::vec2 fogLinear(0.0f);
    if (rs.fog) {
        const float span = std::max(rs.fogEndDistance - rs.fogStartDistance, 1e-4f);
        fogLinear = glm::vec2(1.0f / span, -rs.fogStartDistance / span);
    }
    glm::vec3 lightDir = glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f));
    glm::vec3 lightColor(1.0f);
    scene.ForEachObject([&](Object& o) {
        if (!o.ActiveInHierarchy()) return;
        for (const auto& comp : o.Components()) {
            if (!comp->Enabled()) continue;
            if (auto* light = dynamic_cast<Light*>(comp.get())) {
                lightDir = light->Direction();
                lightColor = light->color * light->intensity;
            }
        }
    });
    // what every program of the frame reads, worked out once here so that no pixel spends time on it; the
    // view's third row is the camera's backward axis (the mirroring only turns its first)
    frame_ = {proj * view,
              cam.GetTransform().Position(),
              -glm::normalize(lightDir),
              lightColor,
              rs.fogColor,
              fogLinear,
              -glm::normalize(glm::vec3(view[0][2], view[1][2], view[2][2]))};
    return {std::abs(proj[1][1]) * 0.5f * static_cast<float>(size.y),
            glm::vec2(size),
            skyCovers,
            rs.fog,
            ViewFrustum(frame_.viewProj),
            cam.nearClip};
}

// Lists every enabled mesh renderer's draws, opaque and transparent, and the big convex meshes that can
// hide the sky.
void Renderer::CollectDraws(Scene& scene, const ListingView& view) {
    opaque_.clear();
    transparent_.clear();
    occluderCount_ = 0;
    const DrawPoses& poses = scene.Service<DrawPoses>();
    const ScreenScale screen{frame_.cameraPos, frame_.cameraForward, view.pixelsPerUnit};
    scene.ForEachObject([&](Object& o) {
        if (!o.ActiveInHierarchy()) return;
        // deformable meshes take this frame's shape, from the version of the mesh fit for their size
        o.ForEachComponent<Deformable>([&](Deformable& host) {
            if (host.Enabled()) host.Apply(screen, poses.DrawMatrix(o));
        });
        o.ForEachComponent<MeshRenderer>([&](MeshRenderer& mr) {
            if (!mr.Enabled() || mr.DrawnMesh() == nullptr) return;
            // objects moved by physics steps are drawn between their last two step poses
            const glm::mat4 model = poses.DrawMatrix(o);
            if (std::abs(glm::determinant(glm::mat3(model))) < 1e-12f) return;  // scaled to nothing
            CollectRenderer(mr, model, view);
        });
    });
}

void Renderer::CollectRenderer(MeshRenderer& mr, const glm::mat4& model, const ListingView& view) {
    const glm::vec3 camPos = frame_.cameraPos;
    const glm::vec2 fogLinear = frame_.fogLinear;
    const float dist = glm::distance(glm::vec3(model[3]), camPos);
    const Mesh* mesh = mr.DrawnMesh();
    const float scale = std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                                  glm::length(glm::vec3(model[2]))});
    const float depth = glm::dot(glm::vec3(model[3]) - camPos, frame_.cameraForward);
    const float reach = mesh->BoundingRadius() * scale;
    const ScreenScale screen{camPos, frame_.cameraForward, view.pixelsPerUnit};
    auto outline = [&](float radius) { return screen.OutlineRadius(glm::vec3(model[3]), radius); };
    const float reachOnScreen = outline(reach);
    const float pixels = depth + reach <= 0.0f  ? 0.0f   // wholly behind the camera
                         : reachOnScreen < 0.0f ? 1e30f  // all around it
                                                : glm::pi<float>() * reachOnScreen * reachOnScreen;
    // Fog starts at a depth, and before it the fog's amount clamps to exactly 0, which leaves a colour as it
    // was: a mesh reaching into the fog is fogged whole, and one wholly nearer needs no fog.
    const bool reachesFog = view.fog && (depth + reach) * fogLinear.x + fogLinear.y > 0.0f;
    // Except a small blended one: those are few (a shadow, say) and their pixels pay for blending already, so
    // a clamp and a mix costs them less than a program of their own without fog would cost to build. Opaque
    // meshes are many, and their fog would add to every frame more than the program saves once.
    const bool smallFogFree = view.fog && pixels < kFogFreeMinShare * view.size.x * view.size.y;
    auto* skin = dynamic_cast<SkinnedMeshRenderer*>(&mr);
    if (skin != nullptr && (!mesh->Skinned() || skin->JointCount() == 0)) skin = nullptr;
    // a skinned mesh's joints may carry it beyond its resting bounds, so only the others are left out
    if (skin == nullptr && view.frustum.Excludes(glm::vec3(model[3]), reach)) return;
    if (skin != nullptr) skin->UpdateJointMatrices();
    const TracedShape* shape = skin == nullptr && mesh->submeshes.empty() ? mesh->Traced() : nullptr;
    // its quad is placed from where its box's corners fall on the screen, so they must all lie beyond the
    // near plane; nearer, the shape is drawn from its triangles
    if (shape != nullptr && depth - glm::length(shape->bounds) * scale <= view.nearClip) shape = nullptr;
    if (shape != nullptr && shape->minAxisCosine > 0.0f) {
        const glm::vec3 axis = glm::normalize(glm::vec3(model[1])), toCentre = glm::vec3(model[3]) - camPos;
        if (std::abs(glm::dot(axis, toCentre)) < shape->minAxisCosine * glm::length(toCentre))
            shape = nullptr;
    }
    if (mesh->HasLods() && skin == nullptr)
        if (const float lodRadius = outline(mesh->LodBoundingRadius() * scale); lodRadius >= 0.0f)
            mesh = &mesh->ForScreenRadius(lodRadius);
    static const ShaderDef* const unlit = FindShaderDef("Unlit");
    for (size_t i = 0; i < mr.MaterialCount(); ++i) {
        const Material* m = mr.SharedMaterial(i).get();
        if (m == nullptr) continue;
        const ShaderDef* def = m->Shader();
        if (def == nullptr) def = unlit;
        const bool opaqueItem = m->Queue() != RenderQueue::Transparent;
        const bool fogged = reachesFog || (smallFogFree && !opaqueItem);
        // a shader that can find the exact shape per pixel draws its shell's few big faces instead
        const TracedShape* traced = shape != nullptr && def->tracedVariant ? shape : nullptr;
        DrawItem item{.mesh = traced != nullptr ? traced->drawn.get() : mesh,
                      .material = m,
                      .def = def,
                      .model = model,
                      .distance = dist,
                      .fogged = fogged,
                      .pixels = pixels,
                      .order = static_cast<uint32_t>(opaque_.size() + transparent_.size()),
                      .skin = skin,
                      .traced = traced};
        item.indexCount = static_cast<uint32_t>(item.mesh->indices.size());
        if (!mesh->submeshes.empty()) {
            if (i >= mesh->submeshes.size()) continue;
            item.firstIndex = std::min(mesh->submeshes[i].firstIndex, item.indexCount);
            item.indexCount = std::min(mesh->submeshes[i].indexCount, item.indexCount - item.firstIndex);
        }
        (opaqueItem ? opaque_ : transparent_).push_back(item);
        if (skin == nullptr && mesh->submeshes.empty() && view.skyCovers && opaqueItem && def->fillsFaces &&
            traced == nullptr && pixels >= kOccluderMinPixels && mesh->ClosedConvex()) {
            if (occluderCount_ == occluders_.size()) occluders_.emplace_back();
            occluders_[occluderCount_++].Set(*mesh, model, frame_.viewProj, kSkyDepth, view.size);
        }
    }
}

// Opaque draws near to far, so hidden surfaces fail the depth test before any shading; the sky under them
// is left out where the big convex meshes hide it, which on a software rasteriser saves most of a screen's
// shading.
// Transparent ones far to near, so each blends over what lies behind it. Ties keep the scene's order (a
// plain sort, unlike a stable one, needs no buffer).
void Renderer::SortDraws() {
    std::sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
    });
    std::sort(transparent_.begin(), transparent_.end(), [](const DrawItem& a, const DrawItem& b) {
        return a.distance != b.distance ? a.distance > b.distance : a.order < b.order;
    });
}

// Draws that go in one instanced draw: the same part of the same mesh with the same program, and materials
// alike in everything but what their objects may hold on their own.
bool Renderer::DrawnTogether(const DrawItem& a, const DrawItem& b) const {
    if (a.mesh != b.mesh || a.firstIndex != b.firstIndex || a.indexCount != b.indexCount || a.def != b.def ||
        a.fogged != b.fogged || a.traced != b.traced || a.skin != nullptr || b.skin != nullptr)
        return false;
    if (a.material == b.material) return true;
    const ShaderDef& def = *a.def;
    const uint32_t variant = Variant(def, *a.material, a.fogged);
    if (variant != Variant(def, *b.material, b.fogged)) return false;
    for (const ShaderProperty& p : def.properties) {
        if (p.perInstance && def.instanceValues) continue;
        if (p.onlyWithSwitch >= 0 && (variant & (2u << p.onlyWithSwitch)) == 0) continue;
        switch (p.kind) {
            case PropertyKind::Color:
                if (a.material->GetColor(p.name) != b.material->GetColor(p.name)) return false;
                break;
            case PropertyKind::Float:
                if (a.material->GetFloat(p.name) != b.material->GetFloat(p.name)) return false;
                break;
            case PropertyKind::Texture:
                if (a.material->GetTexture(p.name) != b.material->GetTexture(p.name)) return false;
                break;
        }
    }
    return true;
}

// Gathers the frame's draws into instanced ones and hands the GPU every object's own values in one upload.
// An opaque draw takes in every later one it can go with: the depth test keeps the picture as it was, and
// each batch still runs near to far. A transparent one blends over what was drawn before it, so there only
// neighbours in the far-to-near order go together.
void Renderer::BatchDraws() {
    instances_.clear();
    GroupDraws(opaque_, opaqueBatches_, false);
    GroupDraws(transparent_, transparentBatches_, true);
    if (instances_.empty()) return;
    if (instanceVbo_ == 0) glGenBuffers(1, &instanceVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (instances_.size() > instanceCapacity_) {
        instanceCapacity_ = instances_.capacity();
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(InstanceRecord)),
                     nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(InstanceRecord)),
                    instances_.data());
}

void Renderer::GroupDraws(const std::vector<DrawItem>& list, std::vector<Batch>& batches,
                          bool neighboursOnly) {
    batches.clear();
    grouped_.assign(list.size(), 0);
    for (size_t i = 0; i < list.size(); ++i) {
        if (grouped_[i] != 0) continue;
        Batch batch{&list[i], static_cast<uint32_t>(instances_.size()), 0, 0.0f};
        for (size_t j = i; j < list.size(); ++j) {
            if (grouped_[j] != 0) continue;
            if (j != i && !DrawnTogether(list[i], list[j])) {
                if (neighboursOnly) break;
                continue;
            }
            grouped_[j] = 1;
            const DrawItem& item = list[j];
            InstanceRecord& r = instances_.emplace_back();
            r.model = item.model;
            r.normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
            if (item.def->instanceValues)
                item.def->instanceValues(*item.material, frame_.lightColor, r.values);
            ++batch.instanceCount;
            batch.pixels += item.pixels;
        }
        batches.push_back(batch);
    }
}

void Renderer::DrawBatches(const std::vector<Batch>& batches) {
    current_ = nullptr;
    for (const Batch& batch : batches) DrawBatch(batch);
}

void Renderer::DrawBatch(const Batch& batch) {
    const DrawItem& item = *batch.lead;
    const ShaderDef& def = *item.def;
    const bool fog = item.fogged;
    const uint32_t vao = item.mesh->Bind();
    const uint32_t variant =
        kInstancedVariant |
        (item.skin != nullptr     ? Variant(def, *item.material, fog) | kSkinnedVariant
         : item.traced != nullptr ? Variant(def, *item.material, fog) | kTracedVariant
                                  : Variant(def, *item.material, fog, item.mesh->FlatFaces()));
    const ShaderProgram& prog = MaterialProgram(def, variant);
    if (&prog != current_) {
        UseForFrame(prog);
        current_ = &prog;
    }
    // a traced shape's corners are turned to the camera, so which way round they wind depends on the view
    if (def.cullBack && item.traced == nullptr)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
    ApplyMaterial(prog, def, *item.material);
    if (item.traced != nullptr) prog.Set(FrameUniform::Traced, item.traced->Uniform());
    if (item.skin != nullptr)
        prog.Set(FrameUniform::Joints, item.skin->JointMatrices().data(), item.skin->JointMatrices().size());
    glBindVertexArray(vao);
    PointAtInstances(batch.firstInstance);
    glDrawElementsInstanced(
        GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT,
        reinterpret_cast<const void*>(static_cast<uintptr_t>(item.firstIndex) * sizeof(uint32_t)),
        static_cast<GLsizei>(batch.instanceCount));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(item.indexCount / 3 * batch.instanceCount);
    handOver_.AfterDraw(batch.pixels);
}

// Points the bound vertex array's per-object attributes (the INSTANCED variant's locations 5 to 14) at the
// instance buffer, from record `first` on.
void Renderer::PointAtInstances(uint32_t first) const {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    static_assert(sizeof(InstanceRecord) == sizeof(float) * (16 + 9 + 12), "the attributes read it packed");
    constexpr GLsizei kStride = sizeof(InstanceRecord);
    const uintptr_t base = static_cast<uintptr_t>(first) * kStride;
    auto attribute = [&](GLuint location, GLint size, uintptr_t offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, kStride,
                              reinterpret_cast<const void*>(base + offset));
        glVertexAttribDivisor(location, 1);
    };
    for (GLuint c = 0; c < 4; ++c) attribute(5 + c, 4, c * sizeof(glm::vec4));  // the model matrix's columns
    for (GLuint c = 0; c < 3; ++c)
        attribute(9 + c, 3, sizeof(glm::mat4) + c * sizeof(glm::vec3));  // the normals'
    for (GLuint v = 0; v < 3; ++v)
        attribute(12 + v, 4, sizeof(glm::mat4) + sizeof(glm::mat3) + v * sizeof(glm::vec4));
}

void Renderer::RenderOverlays(Scene& scene, glm::ivec2 size) {
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    for (Overlay& o : Overlays()) o.pass(scene, *this, size);
    glBindVertexArray(0);
}

void Renderer::UseForFrame(const ShaderProgram& prog) {
    prog.Use();
    if (std::find(framed_.begin(), framed_.end(), &prog) != framed_.end()) return;
    prog.Set(FrameUniform::ViewProj, frame_.viewProj);
    prog.Set(FrameUniform::CameraPos, frame_.cameraPos);
    prog.Set(FrameUniform::ToLight, frame_.toLight);
    prog.Set(FrameUniform::FogColor, frame_.fogColor);
    prog.Set(FrameUniform::FogLinear, frame_.fogLinear);
    prog.Set(FrameUniform::CameraForward, frame_.cameraForward);
    framed_.push_back(&prog);
}

// The sky is drawn as the triangles that the big convex meshes' outlines leave of each band of the screen,
// in one draw: a software rasteriser shades every block of pixels a triangle touches, even where the depth
// test then keeps the mesh in front. It goes first, with no depth test and no depth written, and every
// opaque draw then covers it where it stands: its pixels read no depth, and the picture is the one a sky
// drawn behind everything gives.
void Renderer::DrawSky(Scene& scene, glm::ivec2 size) {
    RenderSettings& rs = scene.Service<RenderSettings>();
    if (!rs.skybox || rs.skybox->ShaderName() != "Sky") return;
    const ShaderDef* def = rs.skybox->Shader();
    if (def == nullptr) return;
    const int bandRows = SkyBandRows(size.y);
    // The viewport reaches as far beyond the screen's sides as it may, so that the sky's corners there are
    // not clipped away: a clipped triangle is drawn as a fan, whose diagonals cross the screen.
    if (skyViewportMost_ == 0) {
        GLint most[2] = {0, 0};
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
        skyViewportMost_ = std::max(most[0], 1);
    }
    const int beyond = std::max((skyViewportMost_ - size.x) / 2, 0);
    skyCover_.Begin(glm::vec2(size), static_cast<float>(bandRows),
                    static_cast<float>(std::max(beyond - kSkyReachSlack, 0)));
    for (size_t i = 0; i < occluderCount_; ++i) skyCover_.Hide(occluders_[i].Outline());
    const std::vector<glm::vec2>& triangles = skyCover_.Triangles();
    stats_.skyPixels = static_cast<int>(std::lround(skyCover_.Area()));
    if (triangles.empty()) return;
    skyCorners_.Fill(triangles);

    const ShaderProgram& prog = MaterialProgram(*def);
    prog.Use();
    ApplyMaterial(prog, *def, *rs.skybox);
    prog.Set("uSkyScreen", glm::vec2(size));
    prog.Set("uSkyBandRows", static_cast<float>(bandRows));
    prog.Set("uSkyDepth", kSkyDepth);
    prog.Set("uSkyBeyond", static_cast<float>(beyond));
    glViewport(-beyond, 0, size.x + 2 * beyond, size.y);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(triangles.size()));
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(triangles.size() / 3);
    glDepthMask(GL_TRUE);
    glViewport(0, 0, size.x, size.y);
}

void Renderer::DrawParticles(Scene& scene, const Camera& cam) {
    particleScratch_.clear();
    const glm::vec3 right = cam.GetTransform().Right(), up = cam.GetTransform().Up();
    size_t count = 0;
    scene.ForEachObject([&](Object& object) {
        Object* o = &object;
        if (!o->ActiveInHierarchy()) return;
        o->ForEachComponent<ParticleSystem>([&](ParticleSystem& system) {
            ParticleSystem* ps = &system;
            if (!ps->Enabled()) return;
            const glm::mat4 local = ps->GetTransform().LocalToWorld();
            for (const ParticleSystem::Particle& p : ps->Particles()) {
                const float life = p.age / p.lifetime;
                const float half = 0.5f * p.size * (1.0f + (ps->endSizeFactor - 1.0f) * life);
                const glm::vec3 c =
                    ps->worldSpace ? p.position : glm::vec3(local * glm::vec4(p.position, 1.0f));
                glm::vec4 color = p.color;
                color.a *= 1.0f - life * life;  // fade out towards the end of life
                const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                for (const glm::vec2& k : corners) {
                    const glm::vec3 pos = c + (right * k.x + up * k.y) * half;
                    particleScratch_.insert(particleScratch_.end(),
                                            {pos.x, pos.y, pos.z, 0.5f * k.x + 0.5f, 0.5f * k.y + 0.5f,
                                             color.r, color.g, color.b, color.a});
                }
                ++count;
            }
        });
    });
    if (count == 0) return;
    if (particleVao_ == 0) {
        glGenVertexArrays(1, &particleVao_);
        glGenBuffers(1, &particleVbo_);
        glGenBuffers(1, &particleEbo_);
        glBindVertexArray(particleVao_);
        glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, particleEbo_);
        const GLsizei stride = 9 * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(5 * sizeof(float)));
    }
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    if (count > particleCapacity_) {
        particleCapacity_ = std::max(count, particleCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleCapacity_ * 36 * sizeof(float)),
                     nullptr, GL_STREAM_DRAW);
        std::vector<uint32_t> idx;
        idx.reserve(particleCapacity_ * 6);
        for (uint32_t q = 0; q < particleCapacity_; ++q)
            idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                     idx.data(), GL_STATIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(particleScratch_.size() * sizeof(float)),
                    particleScratch_.data());
    const ShaderProgram& prog = Program("engine.Particles", kParticleVertex, kParticleFragment);
    UseForFrame(prog);
    glDisable(GL_CULL_FACE);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT, nullptr);
    ++stats_.drawCalls;
    stats_.triangles += static_cast<int>(count * 2);
}

}  // namespace engine
