// Phones run GLSL ES 3.00: every built-in shader, in every variant the renderer can ask for, must compile
// and link there too, not only under GL 3.3 core.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "RenderTestSupport.h"
#include "engine/platform/Window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

TEST(ShaderEsTest, EveryBuiltinShaderVariantCompilesAsGlslEs) {
    std::string why;
    const std::unique_ptr<Window> window = test::OffscreenEsWindow(64, 64, &why);
    if (!window) GTEST_SKIP() << "no GLES 3.0 context here: " << why;
    Renderer renderer;
    for (const ShaderDef& def : BuiltinShaderDefs()) {
        // fog, each switch, and the flat-faced or the skinned form, in every combination
        const uint32_t switches = (2u << def.switches.size()) - 1u;
        for (const uint32_t form : {0u, Renderer::kFlatFacesVariant, Renderer::kSkinnedVariant})
            for (uint32_t bits = 0; bits <= switches; ++bits) {
                SCOPED_TRACE(def.name + " variant " + std::to_string(bits) + " form " + std::to_string(form));
                EXPECT_NO_THROW(renderer.MaterialProgram(def, bits | form));
            }
    }
}

}  // namespace
}  // namespace engine
