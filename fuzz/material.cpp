// Material files: any bytes either read as a material or fail with an error.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/assets/MaterialDesc.h"
#include "engine/assets/ResourceErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        engine::ParseMaterialFile("fuzz.mat", std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
    }
    return 0;
}
