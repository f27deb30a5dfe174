// Loads templates, materials and audio clips by path, turning a missing resource into a fixed error.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace engine {
struct ObjectDesc;
class Material;
class AudioClip;
struct TextAsset;
}  // namespace engine

// Raised when nothing is stored at a path; the message is fixed (a clip's error names the path first).
class FileNotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ResourceLoader {
public:
    static constexpr const char* NotFoundMessage = "...no file found - please check the configuration";

    // Each returns the resource or throws FileNotFoundError; a resource of another kind at the path
    // throws engine::ResourceTypeError, a malformed file engine::ResourceParseError.
    static std::shared_ptr<const engine::ObjectDesc> LoadTemplate(const std::string& path);
    static std::shared_ptr<const engine::Material> LoadMaterial(const std::string& path);
    static std::shared_ptr<const engine::AudioClip> LoadAudioClip(const std::string& path);
    static std::shared_ptr<const engine::TextAsset> LoadText(const std::string& path);
};
