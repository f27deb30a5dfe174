// Scene and template files: any bytes are read as a scene, then as a template, and either load or fail
// with an error. Templates they include come from the shipped assets.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/assets/ObjectFile.h"
#include "engine/assets/ResourceErrors.h"
#include "engine/assets/Resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool rooted = [] {
        engine::Resources::SetRoot(JL_ASSETS_DIR);
        return true;
    }();
    (void)rooted;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        engine::ParseSceneFile("fuzz.json", bytes);
    } catch (const std::exception&) {
    }
    try {
        engine::ParseTemplateFile("fuzz.json", bytes);
    } catch (const std::exception&) {
    }
    return 0;
}
