// Sound files: any bytes read as WAV or as Ogg Vorbis either decode or fail with an error.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>
#include <stdexcept>

#include "engine/assets/ResourceErrors.h"
#include "engine/audio/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    try {
        engine::AudioClip::FromWav(bytes, "fuzz.wav");
    } catch (const std::exception&) {
    }
    try {
        engine::AudioClip::FromOgg(bytes, "fuzz.ogg");
    } catch (const std::exception&) {
    }
    return 0;
}
