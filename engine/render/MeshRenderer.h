// Draws a mesh with one material per submesh slot; shares its materials until one is changed.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

class MeshRenderer : public Component {
public:
    // {"mesh":"Sphere", "materials":["Materials/Floor", …], "enabled":true}
    void Load(const nlohmann::json& props) override;

    std::shared_ptr<const Mesh> GetMesh() const { return mesh_; }
    void SetMesh(std::shared_ptr<const Mesh> mesh) { mesh_ = std::move(mesh); }

    size_t MaterialCount() const { return materials_.size(); }
    // The material as drawn: the renderer's own instance once one was made, else the shared one.
    std::shared_ptr<const Material> SharedMaterial(size_t index = 0) const;
    std::vector<std::shared_ptr<const Material>> SharedMaterials() const;
    // Replaces slot `index` (growing the array) and drops this slot's own instance.
    void SetSharedMaterial(size_t index, std::shared_ptr<const Material> material);
    void SetSharedMaterial(std::shared_ptr<const Material> material) {
        SetSharedMaterial(0, std::move(material));
    }
    // This renderer's own copy of slot `index`, made from the shared material on first use; the shared
    // one, and every other renderer using it, stay untouched. Throws std::out_of_range for a missing slot.
    Material& GetMaterial(size_t index = 0);
    // Own instances of every slot, as GetMaterial makes them.
    std::vector<Material*> GetMaterials();
    bool HasOwnMaterial(size_t index) const { return index < own_.size() && own_[index] != nullptr; }

    // The mesh the renderer draws this frame; deformers put their deformed copy here.
    const Mesh* DrawnMesh() const { return deformed_ ? deformed_.get() : mesh_.get(); }
    void SetDeformedMesh(std::shared_ptr<const Mesh> mesh) { deformed_ = std::move(mesh); }

private:
    std::shared_ptr<const Mesh> mesh_;
    std::shared_ptr<const Mesh> deformed_;
    std::vector<std::shared_ptr<const Material>> materials_;
    std::vector<std::shared_ptr<Material>> own_;
};

}  // namespace engine
