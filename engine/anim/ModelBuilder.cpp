// Models as scene objects, and the resource loaders for models and their clips.
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/anim/ModelInstance.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

// Works in two passes: the first makes a scene object for each node reached from the roots, the
// second adds the renderers. They can't be merged, because a skin may name joints that come later
// in the walk than the node using it.
void BuildModel(const Model& model, Object& host) {
    Scene& scene = host.GetScene();
    // Indexed by node number, like model.nodes. An entry stays null when the walk from the roots
    // doesn't reach that node, and the second pass skips it.
    std::vector<Object*> objects(model.nodes.size(), nullptr);
    // Parents first: the roots, then each node's children in order.
    std::vector<int> pending(model.roots.rbegin(), model.roots.rend());
    // The vector is a stack, so lists are pushed in reverse to come off in their own order. With
    // roots {0, 3} it starts as {3, 0}: node 0 and everything below it is created before node 3.
    while (!pending.empty()) {
        const int n = pending.back();
        pending.pop_back();
        const Model::Node& node = model.nodes[static_cast<size_t>(n)];
        // A node is pushed after its parent's object exists, so the lookup finds it. Roots, with a
        // negative parent, hang directly under the host.
        Transform* parent = node.parent >= 0 && objects[static_cast<size_t>(node.parent)] != nullptr
                                ? &objects[static_cast<size_t>(node.parent)]->GetTransform()
                                : &host.GetTransform();
        Object& o = scene.CreateObject(node.name, parent);
        o.GetTransform().SetLocalPosition(node.local.position);
        o.GetTransform().SetLocalRotation(node.local.rotation);
        o.GetTransform().SetLocalScale(node.local.scale);
        objects[static_cast<size_t>(n)] = &o;
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) pending.push_back(*it);
    }
    for (size_t n = 0; n < model.nodes.size(); ++n) {
        const Model::Node& node = model.nodes[n];
        if (node.mesh < 0 || objects[n] == nullptr) continue;
        for (const Model::Primitive& p : model.meshes[static_cast<size_t>(node.mesh)]) {
            // Skinning needs both a skin on the node and joint data in the mesh. With either
            // missing, the primitive gets a plain MeshRenderer.
            const bool skinned = node.skin >= 0 && !p.mesh->skinJoints.empty();
            // Each primitive gets its own renderer, so a mesh with three primitives puts three on
            // the same object.
            MeshRenderer& r = skinned ? objects[n]->AddComponent<SkinnedMeshRenderer>()
                                      : objects[n]->AddComponent<MeshRenderer>();
            r.SetMesh(p.mesh);
            r.SetSharedMaterial(0, p.material);
            if (skinned) {
                const Model::Skin& skin = model.skins[static_cast<size_t>(node.skin)];
                std::vector<Object*> joints;
                // The skin's order is kept, since joint k belongs with entry k of inverseBind.
                for (int j : skin.joints) joints.push_back(objects[static_cast<size_t>(j)]);
                static_cast<SkinnedMeshRenderer&>(r).SetSkin(std::move(joints), skin.inverseBind);
            }
        }
    }
}

void ModelInstance::Load(const nlohmann::json& props) {
    if (!props.contains("model") || !props["model"].is_string())
        throw std::runtime_error("a ModelInstance needs \"model\", a resource path");
    model_ = Resources::Load<Model>(props["model"].get<std::string>());
}

void ModelInstance::Awake() {
    // With no model yet, built_ stays false, so a model set later can still be built by another
    // Awake.
    if (built_ || model_ == nullptr) return;
    // Set before building, so that a build that throws halfway isn't repeated on top of the
    // objects it already made.
    built_ = true;
    BuildModel(*model_, GetObject());
}

void RegisterModelLoaders() {
    for (const char* ext : {".gltf", ".glb"}) {
        Resources::RegisterLoader<Model>(ext, [](const std::filesystem::path& file,
                                                 const std::string& bytes) { return LoadGltf(file, bytes); });
    }
    // A model's clips are its own: a controller names the model's path.
    for (const char* ext : {".gltf", ".glb"}) {
        // The bytes are ignored: the clips come from the model loaded under the same path. The
        // lambda may keep ext after the loop, because it points to a string literal.
        Resources::RegisterLoader<AnimationClipSet>(
            ext, [ext](const std::filesystem::path& file, const std::string&) {
                const std::filesystem::path rel = std::filesystem::relative(file, Resources::Root());
                std::string path = rel.generic_string();
                // Drops the extension to get a resource path: "Characters/Hero.glb" loses 4
                // characters and becomes "Characters/Hero".
                path.resize(path.size() - std::string(ext).size());
                return Resources::Load<Model>(path)->clips;
            });
    }
}

}  // namespace engine
