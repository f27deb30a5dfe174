/*
 * Loads each kind of resource through one template helper, which replaces the engine's not-found
 * exception with FileNotFoundError carrying the caller's message.
 */
#include "game/core/ResourceLoader.h"

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/ObjectDesc.h"
#include "engine/render/Material.h"

namespace {
// Only ResourceNotFound is translated; other exceptions, such as a wrong type or a malformed file,
// pass through unchanged.
template <class T>
std::shared_ptr<const T> LoadOrThrow(const std::string& path, const std::string& message) {
    try {
        return engine::Resources::Load<T>(path);
    } catch (const engine::ResourceNotFound&) {
        throw FileNotFoundError(message);
    }
}
}  // namespace

std::shared_ptr<const engine::ObjectDesc> ResourceLoader::LoadTemplate(const std::string& path) {
    return LoadOrThrow<engine::ObjectDesc>(path, NotFoundMessage);
}

std::shared_ptr<const engine::Material> ResourceLoader::LoadMaterial(const std::string& path) {
    return LoadOrThrow<engine::Material>(path, NotFoundMessage);
}

// Puts the path before the fixed text, so the error tells which clip was missing.
std::shared_ptr<const engine::AudioClip> ResourceLoader::LoadAudioClip(const std::string& path) {
    return LoadOrThrow<engine::AudioClip>(path, path + NotFoundMessage);
}

std::shared_ptr<const engine::TextAsset> ResourceLoader::LoadText(const std::string& path) {
    return LoadOrThrow<engine::TextAsset>(path, NotFoundMessage);
}
