/*
 * Hooks audio into the engine's registries by type and name: one loader serves both sound file
 * extensions and turns a decoder failure into the resource store's own parse error.
 */
#include "engine/audio/RegisterAudioComponents.h"

#include <span>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {
namespace {

// Only AudioDecodeError is translated; anything else Open throws passes through unchanged.
std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, const std::string& bytes) {
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    try {
        return AudioClip::Open(file, data);
    } catch (const AudioDecodeError& e) {
        // The decoder's message already starts with the file's name.
        const std::string what = e.what();
        // For a file a.wav the message "a.wav: bad header" is cut to "bad header", because the
        // path is handed to the error separately; a message without that prefix stays whole.
        const std::string prefix = file.string() + ": ";
        throw ResourceParseError(file.string(), 0, 0,
                                 what.starts_with(prefix) ? what.substr(prefix.size()) : what);
    }
}

}  // namespace

void RegisterAudioResources() {
    Resources::RegisterLoader<AudioClip>(".wav", LoadClip);
    Resources::RegisterLoader<AudioClip>(".ogg", LoadClip);
}

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource",
                                             {"clip", "volume", "pitch", "loop", "playOnAwake"});
    ComponentRegistry::Register<AudioListener>("AudioListener", {"volume"});
    RegisterAudioResources();
}

}  // namespace engine
