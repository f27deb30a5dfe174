/*
 * Bends, bulges and squashes a renderer's mesh on the CPU. Each deformer maps a point in its own
 * local space, and the host object gathers deformers by name, from its children or from code. On
 * Apply it copies the base mesh or a coarser version of it, runs the active deformers over the
 * copy in list order, each working on the last one's result, and hands the copy to the
 * MeshRenderer. The deformer list may be shared between hosts, while the deformed mesh is each
 * host's own.
 */
#include "engine/render/Deformer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/JsonMath.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void MeshDeformer::Load(const nlohmann::json& p) {
    factor_ = ReadOr(p, "factor", factor_, ReadFloat);
    bottom = ReadOr(p, "bottom", bottom, ReadFloat);
    top = ReadOr(p, "top", top, ReadFloat);
}

// The sine is zero at bottom and top, so the bulge meets the untouched parts without a step.
// Halfway up, a factor of 0.5 widens x and z by 1.5.
glm::vec3 BulgeDeformer::Deform(const glm::vec3& p) const {
    const float span = top - bottom;
    if (span <= 0.0f) return p;
    const float t = (p.y - bottom) / span;
    if (t <= 0.0f || t >= 1.0f) return p;
    const float s = 1.0f + factor_ * std::sin(glm::pi<float>() * t);
    return {p.x * s, p.y, p.z * s};
}

glm::vec3 SquashStretchDeformer::Deform(const glm::vec3& p) const {
    // The floor keeps a factor of -1 or less from reaching the square root as zero or a negative
    // number. Width shrinks by the root of the height's growth, which preserves volume: factor 3
    // gives 4 times the height and half the width.
    const float along = std::max(0.05f, 1.0f + factor_);
    const float across = 1.0f / std::sqrt(along);
    return {p.x * across, p.y * along, p.z * across};
}

void BendDeformer::Load(const nlohmann::json& p) {
    MeshDeformer::Load(p);
    // Without its own "bottom" key a bend starts at 0, replacing whatever the base class left
    // there.
    bottom = ReadOr(p, "bottom", 0.0f, ReadFloat);
    angle_ = ReadOr(p, "angle", angle_, ReadFloat);
}

glm::vec3 BendDeformer::Deform(const glm::vec3& p) const {
    const float span = top - bottom;
    // A zero angle would make the radius below infinite, so it has to return first.
    if (angle_ == 0.0f || span <= 0.0f || p.y <= bottom) return p;
    const float k = glm::radians(angle_) / span;  // curvature
    const float r = 1.0f / k;
    const float y = std::min(p.y, top);
    const float theta = (y - bottom) * k;
    const float c = std::cos(theta), s = std::sin(theta);
    // The line x = 0 wraps onto a circle centred at (r, bottom). With a span of 1 and 90 degrees,
    // r is 0.637 and the top of that line lands at (0.637, bottom + 0.637).
    glm::vec3 out(r - (r - p.x) * c, bottom + (r - p.x) * s, p.z);
    // Above top the shape goes on straight along the arc's end tangent, keeping its length.
    if (p.y > top) out += (p.y - top) * glm::vec3(s, c, 0.0f);
    return out;
}

// ---------------------------------------------------------------- host

void Deformable::Load(const nlohmann::json& p) {
    if (!p.is_object()) return;
    if (auto it = p.find("deformers"); it != p.end()) {
        if (!it->is_array())
            throw std::invalid_argument("Deformable \"deformers\" must be an array of object names");
        for (const auto& n : *it) {
            if (!n.is_string())
                throw std::invalid_argument("Deformable \"deformers\" must be an array of object names");
            // Names are only stored here; Resolve turns them into deformers later.
            names_.push_back(n.get<std::string>());
        }
    }
}

void Deformable::Start() {
    Resolve();
}

void Deformable::OnDestroy() {
    if (auto* mr = GetObject().GetComponent<MeshRenderer>()) mr->SetDeformedMesh(nullptr);
}

namespace {
// Depth first: a child's whole subtree is searched before its next sibling, and t itself is not
// tested.
Object* FindInDescendants(Transform& t, const std::string& name) {
    for (Transform* c : t.Children()) {
        if (c->GetObject().Name() == name) return &c->GetObject();
        if (Object* o = FindInDescendants(*c, name)) return o;
    }
    return nullptr;
}
}  // namespace

void Deformable::Resolve() {
    if (resolved_) return;
    resolved_ = true;
    if (!deformers_->empty()) return;  // given by code or shared
    if (names_.empty()) {
        for (MeshDeformer* d : GetObject().GetComponentsInChildren<MeshDeformer>(true))
            deformers_->push_back(d);
        return;
    }
    for (const std::string& n : names_) {
        // The object's own descendants win over the rest of the scene, so copies of one hierarchy
        // each find their own deformer.
        Object* o = FindInDescendants(GetTransform(), n);
        if (o == nullptr) o = GetScene().Find(n);
        if (o == nullptr) continue;  // a missing deformer object leaves the mesh undeformed by it
        for (MeshDeformer* d : o->GetComponents<MeshDeformer>()) deformers_->push_back(d);
    }
}

void Deformable::ShareDeformersWith(Deformable& other) {
    other.Resolve();
    // Both hosts now hold the same list, so a deformer added through either one later acts on
    // both. This host's own names are no longer looked up.
    deformers_ = other.deformers_;
    resolved_ = true;
}

void Deformable::AddDeformer(MeshDeformer& d) {
    // Adding a deformer before the first Resolve means the names from Load are never looked up.
    resolved_ = true;
    deformers_->push_back(&d);
}

void Deformable::Apply() {
    Apply(nullptr, glm::mat4(1.0f));
}

void Deformable::Apply(const ScreenScale& screen, const glm::mat4& drawn) {
    Apply(&screen, drawn);
}

void Deformable::Apply(const ScreenScale* screen, const glm::mat4& drawn) {
    MeshRenderer* mr = GetObject().GetComponent<MeshRenderer>();
    if (mr == nullptr) return;
    Resolve();
    const std::shared_ptr<const Mesh> base = mr->GetMesh();
    std::vector<MeshDeformer*>& active = active_;  // kept between frames, so a frame allocates nothing
    active.clear();
    // Checked on every Apply, so a deformer can be switched on or off at any time without
    // rebuilding the list.
    for (const Ref<MeshDeformer>& r : *deformers_)
        if (MeshDeformer* d = r.Get(); d != nullptr && d->IsActiveAndEnabled() && !d->IsIdentity())
            active.push_back(d);
    if (!base || active.empty()) {
        mr->SetDeformedMesh(nullptr);
        return;
    }
    if (screen == nullptr || !base->HasLods()) {
        DeformFrom(*base);
    } else {
        // The longest axis counts: a scale of (1, 3, 1) sizes the mesh by 3, so stretching does
        // not pick too coarse a version.
        const float scale = std::max({glm::length(glm::vec3(drawn[0])), glm::length(glm::vec3(drawn[1])),
                                      glm::length(glm::vec3(drawn[2]))});
        // the version fit for the mesh's size on screen once the deformers have stretched it `stretch` times
        auto fitFor = [&](float stretch) -> const Mesh& {
            const float pixels =
                screen->OutlineRadius(glm::vec3(drawn[3]), base->LodBoundingRadius() * scale * stretch);
            return pixels < 0.0f ? *base : base->ForScreenRadius(pixels);
        };
        // the stretch changes little from frame to frame: last frame's picks the version, and should this
        // frame's shape reach further than that version can stay true to, a finer one is deformed instead
        const Mesh* source = &fitFor(stretch_);
        DeformFrom(*source);
        stretch_ = deformed_->BoundingRadius() / std::max(source->BoundingRadius(), 1e-12f);
        // Only a finer version is worth a second pass now. If a coarser one would do, the saved
        // stretch selects it on the next frame.
        if (const Mesh& finer = fitFor(stretch_); finer.indices.size() > source->indices.size()) {
            DeformFrom(finer);
            stretch_ = deformed_->BoundingRadius() / std::max(finer.BoundingRadius(), 1e-12f);
        }
    }
    mr->SetDeformedMesh(deformed_);
}

void Deformable::DeformFrom(const Mesh& source) {
    if (!deformed_) {
        deformed_ = std::make_shared<Mesh>(source);
    } else if (source_ != &source || sourceVersion_ != source.Version()) {
        *deformed_ = source;  // the buffers keep their room, so switching versions allocates nothing
    } else {
        // Deforming writes in place, so every run must start from the source's vertices or the
        // effect would pile up frame after frame. The indices are still right while source and
        // version are unchanged.
        deformed_->vertices = source.vertices;
    }
    source_ = &source;
    sourceVersion_ = source.Version();
    const glm::mat4 meshToWorld = GetTransform().LocalToWorld();
    const glm::mat4 worldToMesh = glm::inverse(meshToWorld);
    for (MeshDeformer* d : active_) {
        // Goes from mesh to world to deformer space, so moving a deformer relative to the mesh
        // changes what it does.
        const glm::mat4 toDeformer = d->GetTransform().WorldToLocal() * meshToWorld;
        const glm::mat4 back = worldToMesh * d->GetTransform().LocalToWorld();
        // normals go through a transform by its inverse transpose, the same for every vertex
        const glm::mat3 normalToDeformer = glm::transpose(glm::inverse(glm::mat3(toDeformer)));
        const glm::mat3 normalBack = glm::transpose(glm::inverse(glm::mat3(back)));
        for (Vertex& v : deformed_->vertices) {
            const glm::vec3 p = glm::vec3(toDeformer * glm::vec4(v.position, 1.0f));
            const glm::vec3 q = d->Deform(p);
            // the normal follows the local stretching of space, measured by small steps along each axis
            constexpr float h = 1e-3f;
            glm::mat3 jac;
            for (int a = 0; a < 3; ++a) {
                glm::vec3 step(0.0f);
                step[a] = h;
                // Column a is how the output moves per unit step along axis a. A squash with
                // factor 3 gives a diagonal of about 0.5, 4, 0.5.
                jac[a] = (d->Deform(p + step) - q) / h;
            }
            const float det = glm::determinant(jac);
            glm::vec3 n = normalToDeformer * v.normal;
            // A shape flattened to nothing along some axis has no inverse; the normal then skips
            // this step.
            if (std::abs(det) > 1e-9f) n = glm::transpose(glm::inverse(jac)) * n;
            v.position = glm::vec3(back * glm::vec4(q, 1.0f));
            const glm::vec3 nb = normalBack * n;
            const float len = glm::length(nb);
            // A normal that has shrunk to almost zero length cannot be normalised, so the vertex
            // keeps its previous one.
            if (len > 1e-12f) v.normal = nb / len;
        }
    }
    deformed_->MarkChanged();
}

}  // namespace engine
