/*
 * Reads scene and template files into trees of ObjectDesc. Both entry points put the file on a
 * shared include stack, parse it with JsonText and let an ObjectReader walk the objects. An object
 * with a "prefab" key starts as a copy of that template, whose loading may parse a further file
 * and so bring another guard and reader into play. The stack stops cycles and long chains, while
 * the reader's count limits how far one file can expand.
 */
#include "engine/assets/ObjectFile.h"

#include <algorithm>

#include "engine/assets/JsonText.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

using nlohmann::json;
using Pointer = json::json_pointer;

namespace {

// Limits children within one file; the reading of a template file starts again from 0.
constexpr int kMaxDepth = 200;
// Templates that include templates may multiply: a file expands to at most this many objects, through a
// chain of at most this many files.
constexpr size_t kMaxObjects = 100000;
constexpr size_t kMaxIncludeDepth = 32;

bool IsComment(const std::string& key) {
    return key.rfind("//", 0) == 0;
}

// Files whose parse is under way, innermost last, to catch templates that include themselves.
std::vector<std::string>& IncludeStack() {
    // Static, so that a parse started while another file is being read sees the files above it.
    static std::vector<std::string> stack;
    return stack;
}

// "Scenes/Main.json -> Prefabs/A.json -> last", the files being read down to `last`.
std::string IncludeChain(const std::string& last) {
    std::string chain;
    for (const std::string& f : IncludeStack()) chain += f + " -> ";
    return chain + last;
}

// Counts the object itself too: one with two childless children gives 3.
size_t CountObjects(const ObjectDesc& d) {
    size_t n = 1;
    for (const ObjectDesc& c : d.children) n += CountObjects(c);
    return n;
}

// Keeps a file on the stack for as long as its parse lasts, and takes it off even when the parse
// throws. If the constructor throws, nothing was pushed and the destructor doesn't run, so the
// stack stays balanced.
class IncludeGuard {
public:
    explicit IncludeGuard(const std::string& file) {
        auto& stack = IncludeStack();
        if (std::find(stack.begin(), stack.end(), file) != stack.end())
            throw ResourceParseError(file, 0, 0, "the template includes itself: " + IncludeChain(file));
        // With 32 files already on the stack, the 33rd is refused.
        if (stack.size() >= kMaxIncludeDepth)
            throw ResourceParseError(file, 0, 0,
                                     "templates include each other more than " +
                                         std::to_string(kMaxIncludeDepth) + " deep: " + IncludeChain(file));
        stack.push_back(file);
    }
    ~IncludeGuard() { IncludeStack().pop_back(); }
    // A copy would pop the stack a second time.
    IncludeGuard(const IncludeGuard&) = delete;
    IncludeGuard& operator=(const IncludeGuard&) = delete;
};

// Make one per file: objects_ adds up over all calls to Read, and the limit applies to the sum.
class ObjectReader {
public:
    explicit ObjectReader(const JsonText& text) : text_(text) {}

    // The template is copied in first and the object's own keys are applied over it, so a name or
    // position given here wins, while components and children are added after the template's.
    ObjectDesc Read(const json& j, const Pointer& where, int depth) {
        if (!j.is_object()) text_.Fail(where, "expected an object, found " + std::string(j.type_name()));
        if (depth > kMaxDepth) text_.Fail(where, "objects are nested too deeply");

        ObjectDesc d;
        const bool isInstance = j.contains("prefab");
        if (isInstance) {
            const std::string path = text_.String(j["prefab"], where / "prefab");
            try {
                const auto prefab = Resources::Load<ObjectDesc>(path);
                // Must come before the copy, so that an oversized template is refused before
                // memory is spent on it.
                Add(CountObjects(*prefab), where, path);
                d = *prefab;
            } catch (const ResourceNotFound& e) {
                // The fault is in the name this file gives, so it is reported at the "prefab"
                // value.
                text_.Fail(where / "prefab", e.what());
            } catch (const ResourceTypeError& e) {
                text_.Fail(where / "prefab", e.what());
            }
        }
        // An instance is already counted, since CountObjects includes the template's root, which
        // becomes this object.
        if (!isInstance) Add(1, where, "");
        // Set after the copy, to replace the template's own place with that of the instance.
        d.source = text_.Place(where);
        for (const auto& [key, value] : j.items()) {
            const Pointer at = where / key;
            if (key == "prefab" || IsComment(key)) continue;
            if (key == "name") {
                d.name = text_.String(value, at);
            } else if (key == "tag") {
                d.tag = text_.String(value, at);
            } else if (key == "active") {
                d.active = text_.Bool(value, at);
            } else if (key == "position") {
                text_.Numbers(value, at, &d.position.x, 3);
            } else if (key == "euler") {
                text_.Numbers(value, at, &d.euler.x, 3);
            } else if (key == "scale") {
                // A single number scales evenly: 2 becomes (2, 2, 2).
                if (value.is_number())
                    d.scale = glm::vec3(text_.Number(value, at));
                else
                    text_.Numbers(value, at, &d.scale.x, 3);
            } else if (key == "components") {
                ReadComponents(value, at, d.components);
            } else if (key == "children") {
                if (!value.is_array()) text_.Fail(at, "expected an array of objects");
                for (size_t i = 0; i < value.size(); ++i)
                    d.children.push_back(Read(value[i], at / i, depth + 1));
            } else {
                text_.Fail(at, "unknown key " + Quoted(key) +
                                   " (an object has name, tag, active, position, euler, "
                                   "scale, components, children or prefab)");
            }
        }
        return d;
    }

private:
    // Counts objects as they are read, and stops before a copy that would take the file past the limit.
    void Add(size_t objects, const Pointer& where, const std::string& prefab) {
        // With 99990 objects counted, a template of 20 makes 100010 and fails.
        objects_ += objects;
        if (objects_ > kMaxObjects)
            text_.Fail(where, "the file expands to more than " + std::to_string(kMaxObjects) +
                                  " objects through its templates: " +
                                  IncludeChain(prefab.empty() ? text_.File() : prefab));
    }

    // Appends to out, which may already hold a template's components. One of the same type becomes
    // a second entry and isn't merged.
    void ReadComponents(const json& list, const Pointer& where, std::vector<ComponentDesc>& out) {
        if (!list.is_array()) text_.Fail(where, "expected an array of components");
        for (size_t i = 0; i < list.size(); ++i) {
            const json& c = list[i];
            const Pointer at = where / i;
            if (!c.is_object()) text_.Fail(at, "expected a component object");
            if (!c.contains("type")) text_.Fail(at, "a component needs a \"type\"");
            ComponentDesc cd;
            cd.type = text_.String(c["type"], at / "type");
            if (cd.type.empty()) text_.Fail(at / "type", "the component type is empty");
            // Makes props an empty object rather than null when the component has no keys but its
            // type.
            cd.props = json::object();
            // A type nobody registered is reported where the scene is built, with the object's place.
            const PropertyNames* known = ComponentRegistry::PropertiesOf(cd.type);
            for (const auto& [key, value] : c.items()) {
                if (key == "type" || IsComment(key)) continue;
                // For an unregistered type known is null, and its keys are kept unchecked.
                if (known != nullptr && !known->Contains(key))
                    text_.Fail(at / key, UnknownProperty(cd.type, key, *known));
                cd.props[key] = value;
            }
            out.push_back(std::move(cd));
        }
    }

    // Gives the most helpful hint available: a close match, else that the type has no properties,
    // else the full list.
    static std::string UnknownProperty(const std::string& type, const std::string& key,
                                       const PropertyNames& known) {
        const std::string what = "unknown " + Quoted(type) + " property " + Quoted(key);
        if (const std::string meant = known.Closest(key); !meant.empty())
            return what + " (did you mean " + Quoted(meant) + "?)";
        if (known.Names().empty()) return what + " (it takes no properties)";
        std::string list;
        for (const std::string& n : known.Names()) list += (list.empty() ? "" : ", ") + n;
        return what + " (it takes " + list + ")";
    }

    // A reference, so the JsonText must outlive the reader; both are locals of the same parse
    // function.
    const JsonText& text_;
    size_t objects_ = 0;
};

}  // namespace

// The guard comes first, so that a template that includes itself is caught before its text is
// parsed again.
ObjectDesc ParseTemplateFile(const std::string& file, const std::string& bytes) {
    IncludeGuard guard(file);
    const JsonText text(file, bytes);
    const json& root = text.Root();
    // Tells a scene apart by its "objects" key, which would otherwise be reported as an unknown
    // key of an object.
    if (root.is_object() && root.contains("objects") && !root.contains("name") && !root.contains("prefab"))
        throw ResourceTypeError(file + " is a scene, not a template");
    return ObjectReader(text).Read(root, Pointer(), 0);
}

SceneDesc ParseSceneFile(const std::string& file, const std::string& bytes) {
    IncludeGuard guard(file);
    const JsonText text(file, bytes);
    const json& root = text.Root();
    if (!root.is_object()) text.Fail(Pointer(), "expected a scene object {\"objects\": [...]}");
    if (!root.contains("objects")) {
        // Any of these keys marks a template, which gets the error for a wrong kind of file
        // instead of one about a missing array.
        if (root.contains("name") || root.contains("prefab") || root.contains("components"))
            throw ResourceTypeError(file + " is a template, not a scene");
        text.Fail(Pointer(), "a scene needs an \"objects\" array");
    }
    for (const auto& [key, value] : root.items())
        if (key != "objects" && !IsComment(key)) text.Fail(Pointer() / key, "unknown key " + Quoted(key));
    const json& objects = root["objects"];
    const Pointer at = Pointer() / "objects";
    if (!objects.is_array()) text.Fail(at, "expected an array of objects");
    SceneDesc scene;
    // One reader serves all top-level objects, so the object limit covers the whole scene and not
    // each of them separately.
    ObjectReader reader(text);
    for (size_t i = 0; i < objects.size(); ++i) scene.objects.push_back(reader.Read(objects[i], at / i, 1));
    return scene;
}

}  // namespace engine
