// Mesh deformers (bulge, squash-and-stretch, bend) and the host that applies a list of them to the mesh
// of its object's renderer before each draw.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"
#include "engine/render/ScreenScale.h"

namespace engine {

// A deformer works in its own object's space: its local y axis is the axis it squashes, bulges or bends
// along, so placing and turning its object places and turns the effect.
class MeshDeformer : public Component {
public:
    void Load(const nlohmann::json& props) override;
    float Factor() const { return factor_; }
    void SetFactor(float f) { factor_ = f; }
    // The part of the axis the effect covers, in the deformer's local units.
    float bottom = -0.5f;
    float top = 0.5f;
    // Moves one point given in the deformer's space.
    virtual glm::vec3 Deform(const glm::vec3& p) const = 0;
    // Whether the deformer currently changes anything (a zero factor leaves the mesh alone).
    virtual bool IsIdentity() const { return factor_ == 0.0f; }

protected:
    float factor_ = 0.0f;
};

// Widens (positive factor) or pinches (negative) the mesh around the axis, most at the middle of the
// covered span and not at all at its ends.
class BulgeDeformer : public MeshDeformer {
public:
    glm::vec3 Deform(const glm::vec3& p) const override;
};

// Stretches the mesh along the axis by (1 + factor) and squeezes it across to keep its volume: a factor
// of -0.45 flattens a ball into a wide jelly puddle, a small positive one makes it tall and thin.
class SquashStretchDeformer : public MeshDeformer {
public:
    glm::vec3 Deform(const glm::vec3& p) const override;
};

// Bends the covered span of the axis into an arc of `angle` degrees towards local +x; beyond the top the
// mesh continues straight along the arc's end.
class BendDeformer : public MeshDeformer {
public:
    void Load(const nlohmann::json& props) override;
    float Angle() const { return angle_; }
    void SetAngle(float degrees) { angle_ = degrees; }
    float Top() const { return top; }
    void SetTop(float t) { top = t; }
    glm::vec3 Deform(const glm::vec3& p) const override;
    bool IsIdentity() const override { return angle_ == 0.0f; }

private:
    float angle_ = 0.0f;
};

// Sits beside a MeshRenderer and draws its mesh through the deformers, in list order. The list names
// deformer objects {"deformers":["Bulge","Squash and Stretch"]} (searched among the object's descendants,
// then the whole scene); without one it takes every deformer among its descendants.
class Deformable : public Component {
public:
    using DeformerList = std::vector<Ref<MeshDeformer>>;
    void Load(const nlohmann::json& props) override;
    void Start() override;
    void OnDestroy() override;

    // Uses the same list object as `other`: deformers added to one deform both.
    void ShareDeformersWith(Deformable& other);
    void AddDeformer(MeshDeformer& d);
    const DeformerList& Deformers() const { return *deformers_; }

    // Recomputes the deformed mesh and hands it to the renderer; the renderer calls this before drawing,
    // telling where the mesh is drawn (`drawn`, its model matrix) and how large that looks, so that a mesh
    // with coarser versions is deformed from the coarsest whose outline, as deformed, stays within a pixel
    // of the full mesh's. Without a screen the full mesh is deformed.
    void Apply(const ScreenScale& screen, const glm::mat4& drawn);
    void Apply();
    const Mesh* DeformedMesh() const { return deformed_.get(); }

private:
    void Resolve();
    void Apply(const ScreenScale* screen, const glm::mat4& drawn);
    // Makes the deformed mesh `source` moved by the active deformers.
    void DeformFrom(const Mesh& source);
    std::shared_ptr<DeformerList> deformers_ = std::make_shared<DeformerList>();
    std::vector<std::string> names_;
    bool resolved_ = false;
    std::shared_ptr<Mesh> deformed_;
    const Mesh* source_ = nullptr;  // the mesh, or the version of it, that deformed_ was copied from
    uint64_t sourceVersion_ = 0;
    // How far the last deformed shape reached beyond its source's reach (a ratio of bounding radii): the
    // first guess at how much larger than at rest the mesh looks this frame.
    float stretch_ = 1.0f;
    std::vector<MeshDeformer*> active_;  // the deformers that change the mesh this frame
};

}  // namespace engine
