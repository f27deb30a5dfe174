/*
 * Turns the skeleton, the two mesh parts and the sampled clips into one glTF model in memory, then
 * saves it beside a JSON animator controller. Vertex, matrix and key arrays all go through one
 * packer, which appends their bytes to the model's single buffer and hands back the index of the
 * view or accessor it made; primitives, skin and samplers store those indices. Nodes are found by
 * position, so the skin's joints and the animation targets are both computed as an offset from the
 * first joint's node. The controller is built apart from the model and refers to its clips by
 * name.
 */
#include "tools/character/GltfWriter.h"

#include <tiny_gltf.h>

#include <cstring>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "tools/character/Skeleton.h"

namespace character {

namespace {

// One buffer, its views appended as the parts are written.
struct Packer {
    // Only a reference is held, so the model must outlive the packer and must have its buffer 0
    // before the first view is added.
    tinygltf::Model& m;
    std::vector<unsigned char>& data() { return m.buffers[0].data; }

    // Appends the items' bytes as they lie in memory and returns the new view's index. Zero
    // padding comes first because glTF wants accessor data aligned to its component size: after 10
    // bytes of data two zeros are added and the view starts at 12.
    template <class T>
    int View(const std::vector<T>& items, int target) {
        while (data().size() % 4 != 0) data().push_back(0);
        tinygltf::BufferView v;
        v.buffer = 0;
        // Read after the padding and before the insert, so it points at the first item.
        v.byteOffset = data().size();
        v.byteLength = items.size() * sizeof(T);
        // Zero is passed for data that is neither vertices nor indices, such as matrices and
        // animation keys.
        v.target = target;
        const auto* bytes = reinterpret_cast<const unsigned char*>(items.data());
        data().insert(data().end(), bytes, bytes + v.byteLength);
        m.bufferViews.push_back(v);
        return static_cast<int>(m.bufferViews.size()) - 1;
    }
    // `count` is in elements, not in numbers: 10 positions are 30 floats but count as 10. The
    // bounds may stay empty except where glTF demands them, on POSITION and on animation times.
    int Accessor(int view, int componentType, int type, size_t count, std::vector<double> min = {},
                 std::vector<double> max = {}) {
        tinygltf::Accessor a;
        a.bufferView = view;
        a.componentType = componentType;
        a.type = type;
        a.count = count;
        a.minValues = std::move(min);
        a.maxValues = std::move(max);
        m.accessors.push_back(a);
        return static_cast<int>(m.accessors.size()) - 1;
    }
};

// The body's vertices as the four attributes of one primitive, and its indices.
tinygltf::Primitive Primitive(Packer& pk, const Body& body, int material) {
    std::vector<float> pos, nor, wei;
    std::vector<uint16_t> joi;
    // The bounds start inside out, so the first vertex replaces both of them.
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const BodyVertex& v : body.vertices) {
        pos.insert(pos.end(), {v.position.x, v.position.y, v.position.z});
        nor.insert(nor.end(), {v.normal.x, v.normal.y, v.normal.z});
        joi.insert(joi.end(), {v.joints.x, v.joints.y, v.joints.z, v.joints.w});
        wei.insert(wei.end(), {v.weights.x, v.weights.y, v.weights.z, v.weights.w});
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    const size_t n = body.vertices.size();
    tinygltf::Primitive p;
    p.mode = TINYGLTF_MODE_TRIANGLES;
    p.material = material;
    p.attributes["POSITION"] =
        pk.Accessor(pk.View(pos, TINYGLTF_TARGET_ARRAY_BUFFER), TINYGLTF_COMPONENT_TYPE_FLOAT,
                    TINYGLTF_TYPE_VEC3, n, {lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z});
    p.attributes["NORMAL"] = pk.Accessor(pk.View(nor, TINYGLTF_TARGET_ARRAY_BUFFER),
                                         TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, n);
    // These numbers are positions in the skin's joint list, not node indices. BuildModel fills
    // that list in skeleton order, so joint 0 here ends up as node 2.
    p.attributes["JOINTS_0"] = pk.Accessor(pk.View(joi, TINYGLTF_TARGET_ARRAY_BUFFER),
                                           TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT, TINYGLTF_TYPE_VEC4, n);
    p.attributes["WEIGHTS_0"] = pk.Accessor(pk.View(wei, TINYGLTF_TARGET_ARRAY_BUFFER),
                                            TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC4, n);
    // The component type has to match the uint32_t of Body::indices, since the bytes are copied
    // without conversion.
    p.indices = pk.Accessor(pk.View(body.indices, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER),
                            TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR, body.indices.size());
    return p;
}

// Appends a material and returns its index for a primitive to store. glTF takes the base colour
// factors as linear values, not sRGB.
int Material(tinygltf::Model& m, const char* name, glm::vec4 color) {
    tinygltf::Material mat;
    mat.name = name;
    mat.pbrMetallicRoughness.baseColorFactor = {color.r, color.g, color.b, color.a};
    mat.pbrMetallicRoughness.metallicFactor = 0.0;
    mat.pbrMetallicRoughness.roughnessFactor = 0.6;
    m.materials.push_back(mat);
    return static_cast<int>(m.materials.size()) - 1;
}

tinygltf::Model BuildModel() {
    tinygltf::Model m;
    m.asset.version = "2.0";
    m.asset.generator = "Jelly Lanes character generator";
    m.buffers.resize(1);
    // The writer is told not to embed buffers, so the bytes go to a file of this name next to the
    // .gltf.
    m.buffers[0].uri = "Character.bin";
    Packer pk{m};

    // Nodes: 0 the armature holding the hips, 1 the body, then the joints in skeleton order.
    const auto& skeleton = Skeleton();
    // Must equal the number of nodes pushed before the joints; the child links, the skin and the
    // animation channels all add it to a skeleton index.
    const int firstJoint = 2;
    tinygltf::Node armature;
    armature.name = "Armature";
    armature.children = {firstJoint};
    m.nodes.push_back(armature);
    tinygltf::Node body;
    body.name = "Body";
    // The mesh and the skin are pushed further down; each must stay the first of its kind for
    // these zeros to hold.
    body.mesh = 0;
    body.skin = 0;
    m.nodes.push_back(body);
    for (const Joint& j : skeleton) {
        tinygltf::Node n;
        n.name = j.name;
        n.translation = {j.offset.x, j.offset.y, j.offset.z};
        m.nodes.push_back(n);
    }
    // A second pass, once all the joints have nodes to hang children on. A joint 1 whose parent is
    // 0 makes node 3 a child of node 2. The hips, with parent -1, are skipped because the armature
    // already holds them.
    for (size_t i = 0; i < skeleton.size(); ++i)
        if (skeleton[i].parent >= 0)
            m.nodes[static_cast<size_t>(firstJoint + skeleton[i].parent)].children.push_back(
                firstJoint + static_cast<int>(i));
    tinygltf::Scene scene;
    scene.name = "Character";
    scene.nodes = {0, 1};
    m.scenes.push_back(scene);
    m.defaultScene = 0;

    tinygltf::Mesh mesh;
    mesh.name = "Body";
    // The material is made while the arguments are evaluated, so its index exists before the
    // primitive needs it: 0 for the skin and 1 for the eyes.
    mesh.primitives.push_back(Primitive(pk, BuildBody(), Material(m, "Skin", {1.0f, 0.56f, 0.26f, 1.0f})));
    mesh.primitives.push_back(Primitive(pk, BuildEyes(), Material(m, "Eyes", {0.08f, 0.07f, 0.12f, 1.0f})));
    m.meshes.push_back(mesh);

    // The skin: each joint's inverse bind matrix undoes its bind position (no joint is turned).
    std::vector<float> inverseBind;
    // glm and glTF both store matrices by columns, so the 16 floats are copied as they are. A
    // joint bound at (0, 1, 0) gets 0, -1, 0 as elements 12 to 14. The matrices must come in the
    // same order as skin.joints.
    for (const glm::vec3& p : BindPositions()) {
        const glm::mat4 inv = glm::translate(glm::mat4(1.0f), -p);
        inverseBind.insert(inverseBind.end(), glm::value_ptr(inv), glm::value_ptr(inv) + 16);
    }
    tinygltf::Skin skin;
    skin.name = "Skeleton";
    skin.skeleton = firstJoint;
    for (size_t i = 0; i < skeleton.size(); ++i) skin.joints.push_back(firstJoint + static_cast<int>(i));
    skin.inverseBindMatrices = pk.Accessor(pk.View(inverseBind, 0), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                           TINYGLTF_TYPE_MAT4, skeleton.size());
    m.skins.push_back(skin);

    for (const Clip& c : BuildClips()) {
        tinygltf::Animation a;
        a.name = c.name;
        for (const Track& t : c.tracks) {
            // Keys are held as vec4 whatever the track; a translation drops the unused fourth
            // number.
            const int width = t.rotation ? 4 : 3;
            std::vector<float> values;
            for (const glm::vec4& v : t.values)
                for (int k = 0; k < width; ++k) values.push_back(v[k]);
            tinygltf::AnimationSampler s;
            // The times ascend, so the first and last are the bounds glTF requires here. A track
            // needs at least one key for front() and back() to be valid.
            s.input = pk.Accessor(pk.View(t.times, 0), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_SCALAR,
                                  t.times.size(), {t.times.front()}, {t.times.back()});
            // Counts values, not keys: a cubic track has three a key, so Idle's 9 keys give 27
            // outputs, already in the order CUBICSPLINE expects.
            s.output = pk.Accessor(pk.View(values, 0), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                   t.rotation ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, t.values.size());
            s.interpolation = t.cubic ? "CUBICSPLINE" : "LINEAR";
            a.samplers.push_back(s);
            tinygltf::AnimationChannel ch;
            ch.sampler = static_cast<int>(a.samplers.size()) - 1;
            ch.target_node = firstJoint + t.joint;
            ch.target_path = t.rotation ? "rotation" : "translation";
            a.channels.push_back(ch);
        }
        m.animations.push_back(a);
    }
    return m;
}

// Four bool parameters, a state a clip, and transitions from any state whose conditions leave exactly one
// state wanted at a time: falling over winning over walking over idling.
nlohmann::ordered_json Controller() {
    using J = nlohmann::ordered_json;
    // The ordered type keeps keys as inserted, so the written text has a stable layout, which the
    // byte comparison in --check relies on.
    J c;
    c["clips"] = "Characters/Character";
    c["parameters"] = J::array();
    for (const char* p : {"Idle", "Walking", "Win", "Falling"})
        c["parameters"].push_back({{"name", p}, {"type", "bool"}, {"default", std::string(p) == "Idle"}});
    c["states"] = J::array({
        {{"name", "Idle"}, {"clip", "Idle"}},
        {{"name", "Walk"}, {"clip", "Walk"}},
        {{"name", "Win"}, {"clip", "Win"}},
        {{"name", "Fall"}, {"clip", "Fall"}},
    });
    c["defaultState"] = "Idle";
    // The mode is written as a string, not as a JSON boolean.
    auto cond = [](const char* p, bool v) { return J{{"parameter", p}, {"mode", v ? "true" : "false"}}; };
    // Each condition list also rules out the states that outrank it. With Walking and Win both set
    // and Falling clear, Win matches, Walk fails on Win, and Idle fails on Walking.
    c["transitions"] = J::array({
        {{"from", "*"},
         {"to", "Fall"},
         {"duration", 0.15},
         {"conditions", J::array({cond("Falling", true)})}},
        {{"from", "*"},
         {"to", "Win"},
         {"duration", 0.25},
         {"conditions", J::array({cond("Win", true), cond("Falling", false)})}},
        {{"from", "*"},
         {"to", "Walk"},
         {"duration", 0.2},
         {"conditions", J::array({cond("Walking", true), cond("Win", false), cond("Falling", false)})}},
        {{"from", "*"},
         {"to", "Idle"},
         {"duration", 0.25},
         {"conditions", J::array({cond("Walking", false), cond("Win", false), cond("Falling", false)})}},
    });
    // The same constant times the punch in the clip, so blow and event move together. It is a
    // float widened to double, so it prints as about 0.89999998 rather than 0.9.
    c["events"] = J::array({{{"clip", "Win"}, {"time", kHandHitTime}, {"function", "HandHit"}}});
    return c;
}

}  // namespace

// Creates the folder if needed and throws when a file cannot be written. The model goes first, so
// a failure on the controller leaves the model files in place.
void WriteCharacter(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    tinygltf::Model m = BuildModel();
    tinygltf::TinyGLTF writer;
    const std::string gltf = (folder / "Character.gltf").string();
    // The flags are, in order: embed images, embed buffers, pretty print, write binary.
    if (!writer.WriteGltfSceneToFile(&m, gltf, false, false, true, false))
        throw std::runtime_error("cannot write " + gltf);
    std::ofstream out(folder / "CharacterAnimator.controller", std::ios::binary);
    out << Controller().dump(2) << "\n";
    if (!out) throw std::runtime_error("cannot write the controller into " + folder.string());
}

}  // namespace character
