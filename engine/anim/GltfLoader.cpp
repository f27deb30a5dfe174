// Reading glTF 2.0 files into models. glTF is right-handed and our transforms are left-handed (x right, y up,
// z forward), so every position, direction, rotation and matrix is mirrored in x on the way in, and
// triangles are wound the other way round, so a character's right hand stays its right hand.
#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <glm/gtc/type_ptr.hpp>
#include <set>

#include "engine/anim/Model.h"
#include "engine/assets/ResourceErrors.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace engine {

namespace fs = std::filesystem;

// Turns the bytes of a glTF file into a Model whose geometry, node poses, bind matrices and key
// values are all mirrored in x. tinygltf parses first, fetching outside buffers through callbacks
// that are confined to the model's folder. A Reader then hands out accessor data after checking
// its bounds, and every fault ends as a ResourceParseError. Nodes must be read before animations,
// because channels store name paths, and those need parent links without cycles and names already
// made different. Nodes, meshes and skins keep their glTF order, so the indices between them carry
// over unchanged.
std::string Model::PathOf(int node) const {
    std::string path;
    for (int n = node; n >= 0; n = nodes[static_cast<size_t>(n)].parent)
        path = nodes[static_cast<size_t>(n)].name + (path.empty() ? "" : "/" + path);
    return path;
}

namespace {

glm::vec3 MirrorPoint(glm::vec3 p) {
    return {-p.x, p.y, p.z};
}
// A rotation's axis does not mirror like a point: in a mirror across x, turns about x keep their
// sense while turns about y and z reverse. A quarter turn about y, (0, 0.707, 0, 0.707), becomes
// (0, -0.707, 0, 0.707).
glm::vec4 MirrorRotation(glm::vec4 q) {
    return {q.x, -q.y, -q.z, q.w};
}  // x, y, z, w
// The mirror is its own inverse, so s * m * s is the same transform expressed in mirrored
// coordinates. A translation of (2, 0, 0) comes out as (-2, 0, 0), and a pure scale comes out
// unchanged.
glm::mat4 MirrorMatrix(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1));
    return s * m * s;
}

// Each fault names the file and what is wrong with it.
class Reader {
public:
    Reader(std::string file, const tinygltf::Model& g) : file_(std::move(file)), g_(g) {}

    // Being noreturn lets the default branch of Component end here without a value to return.
    [[noreturn]] void Fail(const std::string& what) const { throw ResourceParseError(file_, 0, 0, what); }

    // The accessor's elements as floats, `width` a element; normalised integers become 0..1.
    std::vector<float> Floats(int index, int width, const std::string& what) const {
        const tinygltf::Accessor& a = AccessorAt(index, what);
        const int n = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        // Callers index the result by their own width, so an accessor of another shape is refused
        // rather than read out of step.
        if (n != width)
            Fail(what + ": expected " + std::to_string(width) + " components an element, not " +
                 std::to_string(n));
        std::vector<float> out(a.count * static_cast<size_t>(width));
        ForEach(a, what, [&](size_t i, const unsigned char* p) {
            for (int c = 0; c < width; ++c)
                out[i * static_cast<size_t>(width) + static_cast<size_t>(c)] = Component(a, p, c);
        });
        // The result is packed with no stride left in it: component c of element i is at i * width
        // + c. An accessor with no elements gives an empty vector.
        return out;
    }
    std::vector<uint32_t> Indices(int index, const std::string& what) const {
        const tinygltf::Accessor& a = AccessorAt(index, what);
        if (a.type != TINYGLTF_TYPE_SCALAR) Fail(what + ": indices are scalars");
        std::vector<uint32_t> out(a.count);
        ForEach(a, what, [&](size_t i, const unsigned char* p) {
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    out[i] = *p;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t v;
                    // The bytes are copied out because nothing here guarantees that p is aligned
                    // for a wider integer.
                    std::memcpy(&v, p, 2);
                    out[i] = v;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    uint32_t v;
                    std::memcpy(&v, p, 4);
                    out[i] = v;
                    break;
                }
                default:
                    Fail(what + ": indices are unsigned integers");
            }
        });
        return out;
    }
    size_t Count(int index, const std::string& what) const { return AccessorAt(index, what).count; }

private:
    const tinygltf::Accessor& AccessorAt(int index, const std::string& what) const {
        // A missing reference arrives as -1, so this one check covers both references left out of
        // the file and numbers past the end.
        if (index < 0 || static_cast<size_t>(index) >= g_.accessors.size())
            Fail(what + ": no accessor " + std::to_string(index));
        return g_.accessors[static_cast<size_t>(index)];
    }
    float Component(const tinygltf::Accessor& a, const unsigned char* p, int c) const {
        switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: {
                float v;
                std::memcpy(&v, p + 4 * c, 4);
                return v;
            }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                // Only normalised accessors are scaled: a byte of 255 used as a weight becomes
                // 1.0, while a joint number of 7, not normalised, must stay 7.0 to work as an
                // index.
                return a.normalized ? p[c] / 255.0f : static_cast<float>(p[c]);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                uint16_t v;
                std::memcpy(&v, p + 2 * c, 2);
                return a.normalized ? v / 65535.0f : static_cast<float>(v);
            }
            default:
                Fail("an accessor of a kind this reader does not take (component type " +
                     std::to_string(a.componentType) + ")");
        }
    }
    // Calls fn(i, bytes of element i) after checking that every element lies inside its buffer.
    template <class Fn>
    void ForEach(const tinygltf::Accessor& a, const std::string& what, Fn&& fn) const {
        if (a.sparse.isSparse) Fail(what + ": sparse accessors are not supported");
        // An empty accessor needs no buffer view. Leaving here also keeps a.count - 1 below from
        // wrapping round.
        if (a.count == 0) return;
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= g_.bufferViews.size())
            Fail(what + ": the accessor has no buffer view");
        const tinygltf::BufferView& v = g_.bufferViews[static_cast<size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= g_.buffers.size())
            Fail(what + ": the buffer view has no buffer");
        const std::vector<unsigned char>& data = g_.buffers[static_cast<size_t>(v.buffer)].data;
        const int componentSize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        const int components = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        if (componentSize <= 0 || components <= 0) Fail(what + ": an accessor of unknown type");
        const size_t element = static_cast<size_t>(componentSize) * static_cast<size_t>(components);
        // A stride of 0 means the elements are tightly packed. Interleaved data gives a larger
        // one, the distance from one element's start to the next.
        const size_t stride = v.byteStride != 0 ? v.byteStride : element;
        const size_t start = v.byteOffset + a.byteOffset;
        // One past the last byte used. The last element needs only its own size, not a whole
        // stride: 3 elements of 12 bytes with a stride of 32 end 2 * 32 + 12 = 76 bytes after
        // start.
        const size_t last = start + stride * (a.count - 1) + element;
        // The view must fit in its buffer and the elements in their view. A stride shorter than an
        // element would make elements overlap, and last < start shows a sum that wrapped round.
        if (stride < element || v.byteOffset + v.byteLength > data.size() ||
            last > v.byteOffset + v.byteLength || last < start)
            Fail(what + ": the data runs past the end of its buffer (a truncated file?)");
        for (size_t i = 0; i < a.count; ++i) fn(i, data.data() + start + i * stride);
    }

    std::string file_;
    // A reference, not a copy: the parsed model must outlive the Reader, as it does in LoadGltf.
    const tinygltf::Model& g_;
};

// Buffers named by a relative address are read only from inside the model's folder: a file must not
// reach elsewhere on the disk through its buffer names.
bool ReadInsideFolder(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                      void* folder) {
    // Both paths are resolved first, so that ".." and symbolic links are gone before they are
    // compared.
    const fs::path root = fs::weakly_canonical(*static_cast<const fs::path*>(folder));
    const fs::path wanted = fs::weakly_canonical(fs::path(path));
    // The comparison goes by whole path components, and the file is inside when all of root has
    // been matched. Against a root of /models/hero, /models/hero2/a.bin differs at the last
    // component of root, although as plain text it would share the prefix.
    auto [r, w] = std::mismatch(root.begin(), root.end(), wanted.begin(), wanted.end());
    if (r != root.end()) {
        if (err) *err += "the buffer \"" + path + "\" lies outside the model's folder";
        return false;
    }
    // Opens the resolved path, the one that was just compared, and not the name as it was given.
    std::ifstream in(wanted, std::ios::binary);
    if (!in) {
        if (err) *err += "cannot read the buffer \"" + path + "\"";
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(in), {});
    return true;
}
// A path outside the folder is let through here so that the read above refuses it with its reason.
bool FileExistsInside(const std::string& path, void* folder) {
    const fs::path root = fs::weakly_canonical(*static_cast<const fs::path*>(folder));
    const fs::path wanted = fs::weakly_canonical(fs::path(path));
    if (std::mismatch(root.begin(), root.end(), wanted.begin(), wanted.end()).first != root.end())
        return true;
    // With an error code, a file system error in this query counts as "no such file" instead of
    // throwing through tinygltf.
    std::error_code ec;
    return fs::is_regular_file(wanted, ec);
}
// The path is passed on exactly as it came, with no expansion of "~" or variables.
std::string KeepPath(const std::string& path, void*) {
    return path;
}
bool NoWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are read-only";
    return false;
}
// Images are not used (a material takes its base colour); they are accepted and left unread.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
               void*) {
    return true;
}

// The one maker shared by all loads. As a static inside a function it is built on first use, so it
// can be set from other start-up code whatever the order of initialisation.
ModelMaterialMaker& MaterialMaker() {
    static ModelMaterialMaker make;
    return make;
}

std::shared_ptr<Material> MaterialFor(const tinygltf::Model& g, int index) {
    // Light grey stands in when the primitive names no material (index -1) or one out of range.
    glm::vec4 color(0.8f, 0.8f, 0.8f, 1.0f);
    if (index >= 0 && static_cast<size_t>(index) < g.materials.size()) {
        const auto& f = g.materials[static_cast<size_t>(index)].pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) color = {f[0], f[1], f[2], f[3]};
    }
    // Runs once for each primitive, so two primitives that name the same glTF material still ask
    // for a material each.
    if (MaterialMaker()) return MaterialMaker()(color);
    auto m = std::make_shared<Material>("Unlit");
    m->SetColor("_Color", color);
    return m;
}

void ReadMeshes(const Reader& r, const tinygltf::Model& g, Model& model) {
    for (size_t mi = 0; mi < g.meshes.size(); ++mi) {
        std::vector<Model::Primitive> parts;
        for (size_t pi = 0; pi < g.meshes[mi].primitives.size(); ++pi) {
            const tinygltf::Primitive& p = g.meshes[mi].primitives[pi];
            const std::string what = "mesh " + std::to_string(mi) + " primitive " + std::to_string(pi);
            // A mode of -1 means the file gave none, and glTF's default is triangles.
            if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES)
                r.Fail(what + ": only triangles are drawn");
            auto attr = [&](const char* name) {
                auto it = p.attributes.find(name);
                return it == p.attributes.end() ? -1 : it->second;
            };
            if (attr("POSITION") < 0) r.Fail(what + ": no POSITION");
            const std::vector<float> pos = r.Floats(attr("POSITION"), 3, what + " POSITION");
            const size_t n = pos.size() / 3;
            auto mesh = std::make_shared<Mesh>();
            mesh->vertices.resize(n);
            for (size_t i = 0; i < n; ++i)
                mesh->vertices[i].position = MirrorPoint({pos[3 * i], pos[3 * i + 1], pos[3 * i + 2]});
            // Every other attribute must have one element for each position, since the loops below
            // index them all by vertex number up to n.
            auto sameCount = [&](int accessor, const char* name) {
                if (r.Count(accessor, what) != n)
                    r.Fail(what + ": " + name + " has another count than POSITION");
            };
            if (const int a = attr("NORMAL"); a >= 0) {
                sameCount(a, "NORMAL");
                const std::vector<float> nor = r.Floats(a, 3, what + " NORMAL");
                for (size_t i = 0; i < n; ++i)
                    mesh->vertices[i].normal = MirrorPoint({nor[3 * i], nor[3 * i + 1], nor[3 * i + 2]});
            }
            if (const int a = attr("TEXCOORD_0"); a >= 0) {
                sameCount(a, "TEXCOORD_0");
                const std::vector<float> uv = r.Floats(a, 2, what + " TEXCOORD_0");
                // Texture coordinates lie in the image and not in space, so they are not mirrored.
                for (size_t i = 0; i < n; ++i) mesh->vertices[i].uv = {uv[2 * i], uv[2 * i + 1]};
            }
            const int joints = attr("JOINTS_0"), weights = attr("WEIGHTS_0");
            if ((joints < 0) != (weights < 0)) r.Fail(what + ": JOINTS_0 and WEIGHTS_0 come together");
            if (joints >= 0) {
                sameCount(joints, "JOINTS_0");
                sameCount(weights, "WEIGHTS_0");
                const std::vector<float> j = r.Floats(joints, 4, what + " JOINTS_0");
                const std::vector<float> w = r.Floats(weights, 4, what + " WEIGHTS_0");
                mesh->skinJoints.resize(n);
                mesh->skinWeights.resize(n);
                for (size_t i = 0; i < n; ++i) {
                    // These number entries in the skin's joint list, not nodes; ReadSkins keeps
                    // that list in file order so that they stay right.
                    mesh->skinJoints[i] = {j[4 * i], j[4 * i + 1], j[4 * i + 2], j[4 * i + 3]};
                    glm::vec4 wi(w[4 * i], w[4 * i + 1], w[4 * i + 2], w[4 * i + 3]);
                    const float sum = wi.x + wi.y + wi.z + wi.w;
                    // Weights are scaled to add up to 1: (0.5, 0.3, 0, 0) sums to 0.8 and becomes
                    // (0.625, 0.375, 0, 0). A vertex with no weight at all would divide by zero,
                    // so it follows its first joint fully.
                    mesh->skinWeights[i] = sum > 0.0f ? wi / sum : glm::vec4(1, 0, 0, 0);
                }
            }
            if (p.indices >= 0) {
                mesh->indices = r.Indices(p.indices, what + " indices");
            } else {
                // Without indices the vertices are taken in order, three a triangle. Writing them
                // out lets the checks and the winding swap below treat both cases alike.
                mesh->indices.resize(n);
                for (size_t i = 0; i < n; ++i) mesh->indices[i] = static_cast<uint32_t>(i);
            }
            if (mesh->indices.size() % 3 != 0) r.Fail(what + ": the indices do not make whole triangles");
            for (uint32_t i : mesh->indices)
                if (i >= n) r.Fail(what + ": an index points past the vertices");
            // Mirroring the positions turned each triangle's facing round; swapping two corners,
            // (0, 1, 2) to (0, 2, 1), turns it back. This comes before the normals are
            // recalculated, so they start from the final winding.
            for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3)
                std::swap(mesh->indices[i + 1], mesh->indices[i + 2]);
            if (attr("NORMAL") < 0) mesh->RecalculateNormals();
            mesh->MarkChanged();
            parts.push_back({mesh, MaterialFor(g, p.material)});
        }
        // Added even when it has no parts, so that a node's mesh number still finds its own entry.
        model.meshes.push_back(std::move(parts));
    }
}

void ReadNodes(const Reader& r, const tinygltf::Model& g, Model& model) {
    // Sized in full before the loop: a node may list a child with a higher number, whose parent is
    // then set before the child itself is read, and the reference n must not be moved by growth.
    model.nodes.resize(g.nodes.size());
    for (size_t i = 0; i < g.nodes.size(); ++i) {
        const tinygltf::Node& gn = g.nodes[i];
        Model::Node& n = model.nodes[i];
        n.name = gn.name.empty() ? "Node" + std::to_string(i) : gn.name;
        if (!gn.matrix.empty()) {
            if (gn.matrix.size() != 16) r.Fail("node \"" + n.name + "\": a matrix has 16 numbers");
            glm::mat4 m;
            // glTF and glm both store matrices column by column, so the numbers copy straight
            // across.
            for (int k = 0; k < 16; ++k)
                glm::value_ptr(m)[k] = static_cast<float>(gn.matrix[static_cast<size_t>(k)]);
            m = MirrorMatrix(m);
            n.local.position = glm::vec3(m[3]);
            // The lengths of the three axis columns are the scale, and the columns divided by them
            // leave the rotation. A column of (0, 2, 0) gives scale 2 and direction (0, 1, 0).
            // Shear has no place in the pose.
            n.local.scale = {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                             glm::length(glm::vec3(m[2]))};
            const glm::mat3 rot(glm::vec3(m[0]) / n.local.scale.x, glm::vec3(m[1]) / n.local.scale.y,
                                glm::vec3(m[2]) / n.local.scale.z);
            n.local.rotation = glm::normalize(glm::quat_cast(rot));
        }
        if (gn.translation.size() == 3)
            n.local.position = MirrorPoint({gn.translation[0], gn.translation[1], gn.translation[2]});
        if (gn.rotation.size() == 4) {
            const glm::vec4 q =
                MirrorRotation({gn.rotation[0], gn.rotation[1], gn.rotation[2], gn.rotation[3]});
            // glm's constructor takes w first, whereas glTF stores it last.
            n.local.rotation = glm::normalize(glm::quat(q.w, q.x, q.y, q.z));
        }
        // Scale is a size along each axis, which a mirror does not change.
        if (gn.scale.size() == 3) n.local.scale = {gn.scale[0], gn.scale[1], gn.scale[2]};
        // -1, meaning no mesh, passes. The check uses the parsed file's count because model.meshes
        // is still empty at this point.
        if (gn.mesh >= static_cast<int>(g.meshes.size()))
            r.Fail("node \"" + n.name + "\" names a mesh that does not exist");
        if (gn.skin >= static_cast<int>(g.skins.size()))
            r.Fail("node \"" + n.name + "\" names a skin that does not exist");
        n.mesh = gn.mesh;
        n.skin = gn.skin;
        for (int c : gn.children) {
            if (c < 0 || static_cast<size_t>(c) >= g.nodes.size())
                r.Fail("node \"" + n.name + "\" has a child that does not exist");
            // A parent already set means a second claim on the child, whether from another node or
            // from the same list naming it twice.
            if (model.nodes[static_cast<size_t>(c)].parent >= 0) r.Fail("a node with two parents");
            model.nodes[static_cast<size_t>(c)].parent = static_cast<int>(i);
            n.children.push_back(c);
        }
    }
    // No cycles: every node reaches a root.
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        // A way up to a root visits each node at most once, so among 3 nodes a fourth step proves
        // a circle. PathOf climbs the same links with no limit and would never return from one.
        size_t steps = 0;
        for (int n = static_cast<int>(i); n >= 0; n = model.nodes[static_cast<size_t>(n)].parent)
            if (++steps > model.nodes.size()) r.Fail("the nodes' parents go round in a circle");
    }
    // Names are how paths find nodes: siblings must differ.
    for (size_t i = 0; i < model.nodes.size(); ++i) {
        // Three siblings named "Arm" become "Arm", "Arm_" and "Arm__". This has to happen before
        // ReadAnimations stores paths built from the names.
        std::set<std::string> seen;
        for (int c : model.nodes[i].children) {
            std::string& name = model.nodes[static_cast<size_t>(c)].name;
            while (!seen.insert(name).second) name += "_";
        }
    }
    if (!g.scenes.empty()) {
        // A missing or out-of-range default scene falls back to the first. Nodes outside the
        // chosen scene stay in model.nodes, which keeps the indices valid, but they are not added
        // to the roots.
        const int s =
            g.defaultScene >= 0 && static_cast<size_t>(g.defaultScene) < g.scenes.size() ? g.defaultScene : 0;
        for (int n : g.scenes[static_cast<size_t>(s)].nodes) {
            if (n < 0 || static_cast<size_t>(n) >= g.nodes.size())
                r.Fail("the scene names a node that does not exist");
            model.roots.push_back(n);
        }
    } else {
        for (size_t i = 0; i < model.nodes.size(); ++i)
            if (model.nodes[i].parent < 0) model.roots.push_back(static_cast<int>(i));
    }
    // Roots have no parent whose child list would cover them, yet paths start with their names, so
    // they get the same treatment as siblings.
    std::set<std::string> rootNames;
    for (int n : model.roots) {
        std::string& name = model.nodes[static_cast<size_t>(n)].name;
        while (!rootNames.insert(name).second) name += "_";
    }
}

void ReadSkins(const Reader& r, const tinygltf::Model& g, Model& model) {
    for (size_t si = 0; si < g.skins.size(); ++si) {
        const tinygltf::Skin& gs = g.skins[si];
        Model::Skin s;
        const std::string what = "skin " + std::to_string(si);
        for (int j : gs.joints) {
            if (j < 0 || static_cast<size_t>(j) >= g.nodes.size())
                r.Fail(what + " names a joint that does not exist");
            s.joints.push_back(j);
        }
        if (gs.inverseBindMatrices >= 0) {
            const std::vector<float> m =
                r.Floats(gs.inverseBindMatrices, 16, what + " inverse bind matrices");
            // Matrix k belongs to joint k, so the two lists must be equally long.
            if (m.size() / 16 != s.joints.size()) r.Fail(what + ": one inverse bind matrix a joint");
            for (size_t k = 0; k < s.joints.size(); ++k) {
                glm::mat4 mat;
                std::memcpy(glm::value_ptr(mat), &m[16 * k], sizeof(mat));
                s.inverseBind.push_back(MirrorMatrix(mat));
            }
        } else {
            // glTF lets a skin leave the matrices out, and each one is then the identity.
            s.inverseBind.assign(s.joints.size(), glm::mat4(1.0f));
        }
        model.skins.push_back(std::move(s));
    }
}

void ReadAnimations(const Reader& r, const tinygltf::Model& g, Model& model) {
    // Made even when the file has no animations, so a loaded model has a clip set, perhaps an
    // empty one.
    model.clips = std::make_shared<AnimationClipSet>();
    for (size_t ai = 0; ai < g.animations.size(); ++ai) {
        const tinygltf::Animation& ga = g.animations[ai];
        AnimationClip clip;
        clip.name = ga.name.empty() ? "Animation" + std::to_string(ai) : ga.name;
        for (size_t ci = 0; ci < ga.channels.size(); ++ci) {
            const tinygltf::AnimationChannel& gc = ga.channels[ci];
            const std::string what = "animation \"" + clip.name + "\" channel " + std::to_string(ci);
            if (gc.target_path == "weights") continue;  // morph targets: not used
            if (gc.target_node < 0 || static_cast<size_t>(gc.target_node) >= model.nodes.size())
                r.Fail(what + " targets a node that does not exist");
            if (gc.sampler < 0 || static_cast<size_t>(gc.sampler) >= ga.samplers.size())
                r.Fail(what + " has no sampler");
            const tinygltf::AnimationSampler& gs = ga.samplers[static_cast<size_t>(gc.sampler)];
            AnimationChannel c;
            // The target is kept as a path of names and not a node number, so it uses the names as
            // ReadNodes left them, with any added underscores.
            c.target = model.PathOf(gc.target_node);
            int width = 3;
            if (gc.target_path == "translation") {
                c.path = ChannelPath::Translation;
            } else if (gc.target_path == "rotation") {
                c.path = ChannelPath::Rotation;
                width = 4;
            } else if (gc.target_path == "scale") {
                c.path = ChannelPath::Scale;
            } else {
                r.Fail(what + ": unknown target path \"" + gc.target_path + "\"");
            }
            if (gs.interpolation == "STEP")
                c.interpolation = Interpolation::Step;
            else if (gs.interpolation == "CUBICSPLINE")
                c.interpolation = Interpolation::CubicSpline;
            else if (gs.interpolation == "LINEAR" || gs.interpolation.empty())
                c.interpolation = Interpolation::Linear;
            else
                r.Fail(what + ": unknown interpolation \"" + gs.interpolation + "\"");
            c.times = r.Floats(gs.input, 1, what + " times");
            // Written as a negated "greater than" so that equal times and NaN are refused too; the
            // check for a key before 0 s works the same way.
            for (size_t k = 1; k < c.times.size(); ++k)
                if (!(c.times[k] > c.times[k - 1])) r.Fail(what + ": the key times do not rise");
            if (!c.times.empty() && !(c.times.front() >= 0.0f)) r.Fail(what + ": a key before 0 s");
            const std::vector<float> v = r.Floats(gs.output, width, what + " values");
            // A cubic spline key holds three elements, the in-tangent, the value and the
            // out-tangent, so 4 keys need 12.
            const size_t perKey = c.interpolation == Interpolation::CubicSpline ? 3 : 1;
            if (v.size() / static_cast<size_t>(width) != c.times.size() * perKey)
                r.Fail(what + ": " + std::to_string(c.times.size()) + " keys but " +
                       std::to_string(v.size() / static_cast<size_t>(width)) + " values");
            // Goes over elements rather than keys, so spline tangents are mirrored with the same
            // sign changes as the values they belong to. Three-part values are padded with a 0 in
            // w.
            for (size_t k = 0; k * static_cast<size_t>(width) < v.size(); ++k) {
                const float* e = &v[k * static_cast<size_t>(width)];
                if (c.path == ChannelPath::Rotation)
                    c.values.push_back(MirrorRotation({e[0], e[1], e[2], e[3]}));
                else if (c.path == ChannelPath::Translation)
                    c.values.push_back(glm::vec4(MirrorPoint({e[0], e[1], e[2]}), 0.0f));
                else
                    c.values.push_back({e[0], e[1], e[2], 0.0f});
            }
            // A channel without keys has nothing to sample and is dropped.
            if (!c.times.empty()) clip.channels.push_back(std::move(c));
        }
        clip.UpdateDuration();
        model.clips->clips.push_back(std::move(clip));
    }
}

}  // namespace

// Affects only models loaded afterwards. Passing an empty function brings back the "Unlit"
// default.
void SetModelMaterialMaker(ModelMaterialMaker make) {
    MaterialMaker() = std::move(make);
}

std::shared_ptr<Model> LoadGltf(const fs::path& file, const std::string& bytes) {
    tinygltf::TinyGLTF loader;
    fs::path folder = file.parent_path();
    // The callbacks get a pointer to the local folder, which has to live until the parse below is
    // finished.
    loader.SetFsCallbacks({FileExistsInside, KeepPath, ReadInsideFolder, NoWrite, &folder});
    loader.SetImageLoader(SkipImage, nullptr);
    tinygltf::Model g;
    std::string err, warn;
    // The content decides, not the file extension: a binary glTF starts with these four bytes, and
    // anything else is parsed as JSON text.
    const bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
    const std::string base = folder.string();
    const bool ok = binary ? loader.LoadBinaryFromMemory(&g, &err, &warn,
                                                         reinterpret_cast<const unsigned char*>(bytes.data()),
                                                         static_cast<unsigned int>(bytes.size()), base)
                           : loader.LoadASCIIFromString(&g, &err, &warn, bytes.data(),
                                                        static_cast<unsigned int>(bytes.size()), base);
    if (!ok) {
        // Falls back from the error to the warning and then to a fixed text, with trailing line
        // ends trimmed so that the message fits on one line.
        std::string what = err.empty() ? warn : err;
        while (!what.empty() && (what.back() == '\n' || what.back() == ' ')) what.pop_back();
        throw ResourceParseError(file.string(), 0, 0, what.empty() ? "not a glTF 2.0 file" : what);
    }
    const Reader r(file.string(), g);
    auto model = std::make_shared<Model>();
    ReadNodes(r, g, *model);
    ReadMeshes(r, g, *model);
    ReadSkins(r, g, *model);
    ReadAnimations(r, g, *model);
    return model;
}

}  // namespace engine
