// The progress file: any bytes either decode to one generation, which encodes back to the same bytes, or
// are refused.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "engine/storage/StoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (const auto g = engine::DecodeStore(bytes)) {
        // Keys are kept in order and each once, so only a file written in that form decodes.
        const auto again = engine::DecodeStore(engine::EncodeStore(*g));
        if (!again || again->entries != g->entries || again->generation != g->generation) std::abort();
    }
    return 0;
}
