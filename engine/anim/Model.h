// A model read from a glTF 2.0 file: its node tree, meshes (skinned or not), skins and animation clips,
// and the building of its nodes as scene objects.
#pragma once

#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace engine {

class Material;
class Mesh;
class Object;

struct Model {
    struct Node {
        std::string name;  // unique among its siblings, so a path of names finds it
        int parent = -1;
        std::vector<int> children;
        JointPose local;
        int mesh = -1;
        int skin = -1;
    };
    // One drawable part of a mesh, with its own material.
    struct Primitive {
        std::shared_ptr<const Mesh> mesh;
        std::shared_ptr<const Material> material;
    };
    struct Skin {
        std::vector<int> joints;  // node indices
        std::vector<glm::mat4> inverseBind;
    };

    std::vector<Node> nodes;
    std::vector<int> roots;  // the scene's top nodes
    std::vector<std::vector<Primitive>> meshes;
    std::vector<Skin> skins;
    // Channels name their joints by path from the object the model is built under.
    std::shared_ptr<AnimationClipSet> clips;

    // The path of names from the model's top to the node ("Armature/Hips").
    std::string PathOf(int node) const;
};

// Reads a ".gltf" (with its buffers beside it, or inside as data) or a ".glb". A malformed, truncated or
// inconsistent file throws ResourceParseError naming the file and what is wrong. Buffers are only read
// from the model's own folder.
std::shared_ptr<Model> LoadGltf(const std::filesystem::path& file, const std::string& bytes);

// Builds the model's nodes as objects under `host`: joints are plain objects (so things can be parented to
// them), mesh nodes get a mesh renderer, skinned ones a skinned mesh renderer bound to their joints.
void BuildModel(const Model& model, Object& host);

// Lets the resource store read models and their clips from ".gltf" and ".glb" files.
void RegisterModelLoaders();

// How a model's part gets its material from the base colour its file gives it. Unset, the part is drawn
// "Unlit" in that colour; a game with a look of its own sets this before its models load.
using ModelMaterialMaker = std::function<std::shared_ptr<Material>(const glm::vec4& baseColor)>;
void SetModelMaterialMaker(ModelMaterialMaker make);

}  // namespace engine
