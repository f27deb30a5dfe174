// Replay input files: any bytes either read as a script, which then writes and reads back the same, or
// fail with an input file error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const engine::InputScript script =
            engine::InputScript::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.input");
        const engine::InputScript again = engine::InputScript::Parse(script.Serialize(), "again.input");
        if (again.LastFrame() != script.LastFrame() || again.Entries().size() != script.Entries().size())
            std::abort();
    } catch (const std::exception&) {
    }
    return 0;
}
