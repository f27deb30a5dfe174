/*
 * Turns a material file into a MaterialDesc. The root's shape and its keys are checked first, then
 * the shader and the three optional sections are read through JsonText, which throws with the
 * position of the first fault. Nothing is returned from a file that fails part way.
 */
#include "engine/assets/MaterialDesc.h"

#include "engine/assets/JsonText.h"

namespace engine {

using nlohmann::json;
using Pointer = json::json_pointer;

MaterialDesc ParseMaterialFile(const std::string& file, const std::string& bytes) {
    const JsonText text(file, bytes);
    const json& root = text.Root();
    if (!root.is_object()) text.Fail(Pointer(), "expected a material object");
    if (!root.contains("shader")) text.Fail(Pointer(), "a material needs a \"shader\"");
    MaterialDesc m;
    // A missing section gives null and is skipped by the caller; one that isn't an object is an
    // error.
    auto section = [&](const char* name) -> const json* {
        if (!root.contains(name)) return nullptr;
        const json& v = root[name];
        if (!v.is_object()) text.Fail(Pointer() / name, "expected an object of properties");
        return &v;
    };
    // Catches misspelt keys, which would otherwise be ignored silently. Keys starting with // are
    // comments.
    for (const auto& [key, value] : root.items()) {
        if (key != "shader" && key != "colors" && key != "floats" && key != "textures" &&
            key.rfind("//", 0) != 0)
            text.Fail(Pointer() / key,
                      "unknown key " + Quoted(key) + " (a material has shader, colors, floats, textures)");
    }
    m.shader = text.String(root["shader"], Pointer() / "shader");
    if (const json* colors = section("colors")) {
        for (const auto& [name, value] : colors->items()) {
            const Pointer at = Pointer() / "colors" / name;
            // Three numbers fill red, green and blue and leave alpha at 1. Any other shape goes to
            // the read of four, which reports it.
            glm::vec4 c(1.0f);
            if (value.is_array() && value.size() == 3)
                text.Numbers(value, at, &c.x, 3);
            else
                text.Numbers(value, at, &c.x, 4);
            m.colors[name] = c;
        }
    }
    if (const json* floats = section("floats"))
        for (const auto& [name, value] : floats->items())
            m.floats[name] = text.Number(value, Pointer() / "floats" / name);
    if (const json* textures = section("textures"))
        for (const auto& [name, value] : textures->items()) {
            const Pointer at = Pointer() / "textures" / name;
            m.textures[name] = text.String(value, at);
            // Taken now, because the text that positions are found in is gone once this function
            // returns.
            auto& [line, column] = m.texturePlaces[name];
            text.LineColumn(at, &line, &column);
        }
    return m;
}

}  // namespace engine
