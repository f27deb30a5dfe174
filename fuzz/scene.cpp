// Scene and template files: any bytes are read as a scene, then as a template, and either load or fail
// with an error. Templates they include come from the shipped assets; one registered component type has
// its property names checked.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "engine/assets/ObjectFile.h"
#include "engine/assets/ResourceErrors.h"
#include "engine/assets/Resources.h"
#include "engine/core/ComponentRegistry.h"

namespace {
// A component type whose declared properties the file's names are checked against and matched to.
struct Spinner : engine::Component {};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool rooted = [] {
        engine::Resources::SetRoot(JL_ASSETS_DIR);
        engine::ComponentRegistry::Register<Spinner>("Spinner",
                                                     {"speed", "speedRange", "axis", "startAngle"});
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
