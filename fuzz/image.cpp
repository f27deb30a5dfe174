// Images: any bytes either decode (within the largest size) or fail with an error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "engine/assets/ResourceErrors.h"
#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const auto t =
            engine::Texture::Decode("fuzz.png", std::string(reinterpret_cast<const char*>(data), size));
        if (t->Width() > engine::Texture::kMaxImageSide || t->Height() > engine::Texture::kMaxImageSide)
            std::abort();
    } catch (const std::exception&) {
    }
    return 0;
}
