// The shaders materials can name. A deque, so a definition stays where it is as more are added: renderers
// and materials hold on to it.
#include <deque>

#include "engine/render/Shader.h"
#include "engine/render/ShaderSources.h"

namespace engine {

namespace {
std::deque<ShaderDef>& Defs() {
    static std::deque<ShaderDef> defs = [] {
        std::deque<ShaderDef> d;
        for (ShaderDef& def : EngineShaderDefs()) d.push_back(std::move(def));
        return d;
    }();
    return defs;
}
}  // namespace

void RegisterShader(ShaderDef def) {
    if (FindShaderDef(def.name) != nullptr)
        throw ShaderError("shader \"" + def.name + "\" is already registered");
    Defs().push_back(std::move(def));
}

const ShaderDef* FindShaderDef(std::string_view name) {
    for (const ShaderDef& d : Defs())
        if (d.name == name) return &d;
    return nullptr;
}

const std::deque<ShaderDef>& ShaderDefs() {
    return Defs();
}

}  // namespace engine
