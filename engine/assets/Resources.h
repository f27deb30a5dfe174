// The resource store: typed, cached loads of the files under the assets folder, by path without extension.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/assets/ResourceErrors.h"

namespace engine {

// A plain text file (".txt").
struct TextAsset {
    std::string text;
};

// Not for two threads at once: the main thread, or the thread a scene loads on while the window opens.
class Resources {
public:
    // Builds a resource from its file; gets the resolved path (for messages) and the file's bytes.
    template <class T>
    using Loader =
        std::function<std::shared_ptr<T>(const std::filesystem::path& file, const std::string& bytes)>;

    // Lets Load<T> read files with this extension (".json"). A type may have several extensions, tried in
    // the order they were registered; several types may share one.
    template <class T>
    static void RegisterLoader(std::string extension, Loader<T> fn) {
        AddLoader(std::type_index(typeid(T)), std::move(extension),
                  [fn = std::move(fn)](const std::filesystem::path& file, const std::string& bytes)
                      -> std::shared_ptr<const void> { return std::shared_ptr<const T>(fn(file, bytes)); });
    }

    // The resource of type T at `path` ("Prefabs/Platform/Ring"), loaded once and shared afterwards.
    // Throws ResourceNotFound, ResourceTypeError or ResourceParseError; never returns null.
    template <class T>
    static std::shared_ptr<const T> Load(std::string_view path) {
        return std::static_pointer_cast<const T>(LoadErased(std::type_index(typeid(T)), path));
    }
    // Like Load, but null when nothing at all is stored at the path.
    template <class T>
    static std::shared_ptr<const T> TryLoad(std::string_view path) {
        try {
            return Load<T>(path);
        } catch (const ResourceNotFound&) {
            return nullptr;
        }
    }

    // Whether any file is stored at the path, whatever its kind.
    static bool Exists(std::string_view path);

    // The folder resources are read from: env JL_ASSETS, else the build's default. Changing it empties
    // the cache.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    // Forgets every loaded resource; later loads read the files again.
    static void ClearCache();

private:
    using ErasedLoader =
        std::function<std::shared_ptr<const void>(const std::filesystem::path&, const std::string&)>;
    static void AddLoader(std::type_index type, std::string extension, ErasedLoader fn);
    static std::shared_ptr<const void> LoadErased(std::type_index type, std::string_view path);
};

// The readable name of a type for messages ("engine::ObjectDesc").
std::string TypeName(std::type_index type);

}  // namespace engine
