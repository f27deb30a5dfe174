/*
 * Turns a path without extension into a shared, typed object. A load looks in the cache under type
 * and path, then tries the loaders registered for that type in order, reads the first file that
 * exists and keeps what the loader builds. A failed load is not cached, and its error tells a path
 * with nothing stored from one holding another kind of file. Loaders, cache and root folder live
 * in one process-wide registry, which adds the built-in loaders on first use.
 */
#include "engine/assets/Resources.h"

#include <cxxabi.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/assets/MaterialDesc.h"
#include "engine/assets/ObjectFile.h"

#ifndef JL_DEFAULT_ASSETS_DIR
#define JL_DEFAULT_ASSETS_DIR "assets"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

struct LoaderRec {
    std::type_index type;
    std::string extension;
    std::function<std::shared_ptr<const void>(const fs::path&, const std::string&)> fn;
};

struct Registry {
    std::vector<LoaderRec> loaders;
    // Keyed by type as well as path, since the same path can be asked for under two types.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<const void>> cache;
    fs::path root;
    bool rootSet = false;
    bool builtinsAdded = false;
};

void AddBuiltins();

Registry& Reg() {
    static Registry r;
    if (!r.builtinsAdded) {
        // Set before AddBuiltins runs, because RegisterLoader comes back here through AddLoader;
        // set afterwards, the two would call each other without end.
        r.builtinsAdded = true;
        AddBuiltins();
    }
    return r;
}

void AddBuiltins() {
    Resources::RegisterLoader<ObjectDesc>(".json", [](const fs::path& file, const std::string& bytes) {
        return std::make_shared<ObjectDesc>(ParseTemplateFile(file.string(), bytes));
    });
    Resources::RegisterLoader<SceneDesc>(".json", [](const fs::path& file, const std::string& bytes) {
        return std::make_shared<SceneDesc>(ParseSceneFile(file.string(), bytes));
    });
    Resources::RegisterLoader<MaterialDesc>(".mat", [](const fs::path& file, const std::string& bytes) {
        return std::make_shared<MaterialDesc>(ParseMaterialFile(file.string(), bytes));
    });
    Resources::RegisterLoader<TextAsset>(".txt", [](const fs::path&, const std::string& bytes) {
        return std::make_shared<TextAsset>(TextAsset{bytes});
    });
}

// Paths name files inside the resource folder and nothing else.
bool IsInsideRoot(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
    // The test is on whole path components, so "a..b/c" passes and "a/../b" does not.
    for (const auto& part : fs::path(std::string(path)))
        if (part == "..") return false;
    return true;
}

bool IsFile(const fs::path& p) {
    // The error_code overload makes a path that cannot be examined answer false instead of
    // throwing.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    // Copying an empty file sets the fail bit on out, not on in, so it passes the check below and
    // comes back as an empty string.
    if (in) out << in.rdbuf();
    if (!in || in.bad()) throw ResourceParseError(file.string(), 0, 0, "cannot read the file");
    return std::move(out).str();
}

// Some other file stored at the path (any extension), for the wrong-kind message.
fs::path FindAnyFile(const fs::path& root, std::string_view path) {
    const fs::path wanted = root / std::string(path);
    if (IsFile(wanted)) return wanted;
    std::error_code ec;
    const fs::path dir = wanted.parent_path();
    const std::string stem = wanted.filename().string();
    fs::path found;
    // A missing folder sets ec and the loop does not run. Directory order is unspecified, so the
    // smallest matching path is picked to keep the message the same from run to run.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.stem() == stem && IsFile(p) && (found.empty() || p < found)) found = p;
    }
    return found;
}

}  // namespace

std::string TypeName(std::type_index type) {
    int status = 0;
    // The demangled name is allocated with malloc and has to be freed here; free accepts the null
    // left by a failure, when the raw name is used.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name != nullptr ? name : type.name();
    std::free(name);
    return out;
}

void Resources::AddLoader(std::type_index type, std::string extension, ErasedLoader fn) {
    if (extension.empty() || extension.front() != '.') extension.insert(extension.begin(), '.');
    Registry& r = Reg();
    // Registering the same type and extension again replaces the function in place, so the order
    // in which extensions are tried stays as it was.
    for (LoaderRec& rec : r.loaders) {
        if (rec.type == type && rec.extension == extension) {
            rec.fn = std::move(fn);
            return;
        }
    }
    r.loaders.push_back({type, std::move(extension), std::move(fn)});
}

void Resources::SetRoot(fs::path root) {
    Registry& r = Reg();
    r.root = std::move(root);
    r.rootSet = true;
    r.cache.clear();
}

const fs::path& Resources::Root() {
    Registry& r = Reg();
    if (!r.rootSet) {
        const char* env = std::getenv("JL_ASSETS");
        r.root = env != nullptr && *env != '\0' ? fs::path(env) : fs::path(JL_DEFAULT_ASSETS_DIR);
        r.rootSet = true;
    }
    return r.root;
}

void Resources::ClearCache() {
    Reg().cache.clear();
}

bool Resources::Exists(std::string_view path) {
    return IsInsideRoot(path) && !FindAnyFile(Root(), path).empty();
}

std::shared_ptr<const void> Resources::LoadErased(std::type_index type, std::string_view path) {
    Registry& r = Reg();
    const std::string key(path);
    if (auto it = r.cache.find({type, key}); it != r.cache.end()) return it->second;
    if (!IsInsideRoot(path))
        throw ResourceNotFound("\"" + key + "\" is not a resource path (relative, without \"..\")");

    const fs::path& root = Root();
    // Index loop: a loader may load further resources (a template includes others) and add loaders.
    for (size_t i = 0; i < r.loaders.size(); ++i) {
        if (r.loaders[i].type != type) continue;
        const std::string& ext = r.loaders[i].extension;
        // With ".json", "UI/Ring" is looked up as UI/Ring.json; "UI/Ring.json" is tried first as
        // UI/Ring.json.json and then as spelled.
        fs::path file = root / (key + ext);
        if (!IsFile(file)) {
            // The caller may have spelled the extension out.
            if (key.size() <= ext.size() || key.compare(key.size() - ext.size(), ext.size(), ext) != 0)
                continue;
            file = root / key;
            if (!IsFile(file)) continue;
        }
        const std::string bytes = ReadFile(file);
        const auto fn = r.loaders[i].fn;  // a copy: the loader list may grow while it runs
        std::shared_ptr<const void> value;
        try {
            value = fn(file, bytes);
        } catch (const ResourceError&) {
            // Errors of the store already name their file, perhaps an included one, and pass
            // unchanged; other standard exceptions are wrapped so that callers meet one family of
            // errors.
            throw;
        } catch (const std::exception& e) {
            throw ResourceParseError(file.string(), 0, 0, e.what());
        }
        if (value == nullptr) throw ResourceParseError(file.string(), 0, 0, "the loader returned nothing");
        r.cache[{type, key}] = value;
        return value;
    }

    const fs::path other = FindAnyFile(root, key);
    if (other.empty()) throw ResourceNotFound("no resource \"" + key + "\" in " + root.string());
    throw ResourceTypeError("resource \"" + key + "\" is " + other.string() + ", not a " + TypeName(type));
}

}  // namespace engine
