/*
 * Fills a renderer's mesh and material slots from JSON and decides which material each slot shows.
 * Two parallel lists carry the slots: the shared materials, and the renderer's own instances,
 * which GetMaterial makes on first request. An own instance hides the shared one until Load or
 * SetSharedMaterial replaces it.
 */
#include "engine/render/MeshRenderer.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/Resources.h"

namespace engine {

void MeshRenderer::Load(const nlohmann::json& props) {
    if (!props.is_object()) return;
    if (auto it = props.find("mesh"); it != props.end()) {
        if (!it->is_string()) throw std::invalid_argument("MeshRenderer \"mesh\" must be a name");
        const std::string name = it->get<std::string>();
        mesh_ = Mesh::Builtin(name);
        if (!mesh_) throw std::invalid_argument("MeshRenderer: unknown mesh \"" + name + "\"");
    }
    if (auto it = props.find("materials"); it != props.end()) {
        if (!it->is_array())
            throw std::invalid_argument("MeshRenderer \"materials\" must be an array of paths");
        materials_.clear();
        // Instances left here would hide the newly loaded materials, since SharedMaterial looks at
        // them first.
        own_.clear();
        for (const auto& m : *it) {
            if (!m.is_string())
                throw std::invalid_argument("MeshRenderer \"materials\" must be an array of paths");
            materials_.push_back(Resources::Load<Material>(m.get<std::string>()));
        }
    }
    // Unlike the keys above, a value of the wrong type is ignored rather than thrown on.
    if (auto it = props.find("enabled"); it != props.end() && it->is_boolean()) SetEnabled(it->get<bool>());
}

std::shared_ptr<const Material> MeshRenderer::SharedMaterial(size_t index) const {
    // The instance list may be shorter than the slot list, hence its own bounds check.
    if (index < own_.size() && own_[index]) return own_[index];
    return index < materials_.size() ? materials_[index] : nullptr;
}

std::vector<std::shared_ptr<const Material>> MeshRenderer::SharedMaterials() const {
    std::vector<std::shared_ptr<const Material>> out;
    for (size_t i = 0; i < materials_.size(); ++i) out.push_back(SharedMaterial(i));
    return out;
}

void MeshRenderer::SetSharedMaterial(size_t index, std::shared_ptr<const Material> material) {
    // Setting slot 3 of a one-slot renderer leaves slots 1 and 2 null.
    if (index >= materials_.size()) materials_.resize(index + 1);
    materials_[index] = std::move(material);
    if (index < own_.size()) own_[index].reset();
}

Material& MeshRenderer::GetMaterial(size_t index) {
    if (index >= materials_.size())
        throw std::out_of_range("MeshRenderer has no material slot " + std::to_string(index));
    if (own_.size() < materials_.size()) own_.resize(materials_.size());
    if (!own_[index]) {
        own_[index] = std::make_shared<Material>();
        // A null slot keeps the default "Unlit" material.
        if (materials_[index]) own_[index]->CopyPropertiesFrom(*materials_[index]);
    }
    return *own_[index];
}

std::vector<Material*> MeshRenderer::GetMaterials() {
    std::vector<Material*> out;
    // Gives every slot an instance, even if the caller only reads.
    for (size_t i = 0; i < materials_.size(); ++i) out.push_back(&GetMaterial(i));
    return out;
}

}  // namespace engine
