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

    // Recomputes the deformed mesh and hands it to the renderer; the renderer calls this before drawing.
    // Given the on-screen radius its mesh's outline spans undeformed, a round mesh is deformed from the
    // coarsest version that keeps the outline within a pixel at that size stretched as the deformers
    // stretch it; without one (negative), from the mesh itself.
    void Apply(float screenRadius = -1.0f);
    const Mesh* DeformedMesh() const { return deformed_.get(); }

private:
    void Resolve();
    std::shared_ptr<DeformerList> deformers_ = std::make_shared<DeformerList>();
    std::vector<std::string> names_;
    bool resolved_ = false;
    // the version of `base` to deform when its outline spans `screenRadius` pixels undeformed
    const Mesh* VersionFor(const Mesh& base, float screenRadius) const;
    void Deform(const Mesh& source, const std::vector<MeshDeformer*>& active);
    // A deformed copy of each version deformed so far, so that going back and forth between two makes
    // nothing new; the mesh they come from is held so that none of them goes away.
    struct Copy {
        const Mesh* source;
        uint64_t sourceVersion;
        std::shared_ptr<Mesh> mesh;
    };
    std::shared_ptr<const Mesh> base_;
    std::vector<Copy> copies_;
    std::shared_ptr<Mesh> deformed_;
    float stretch_ = 1.0f;  // how far the deformers last moved the outline out, as a factor
};

}  // namespace engine
