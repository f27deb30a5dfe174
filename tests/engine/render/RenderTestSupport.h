// An offscreen GL context and a small render target shared by the render tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"

namespace engine::test {

// One window, and so one GL context, serves a whole test suite, while each test gets its own
// scene, target and renderer. A derived fixture that overrides SetUp must call this one first,
// because its own set-up draws on target_ and renderer_.
class OffscreenGl : public ::testing::Test {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 160;

    static void SetUpTestSuite() {
        WindowOptions o;
        o.offscreen = true;
        o.width = kWidth;
        o.height = kHeight;
        window_ = std::make_unique<Window>(o);
    }
    static void TearDownTestSuite() { window_.reset(); }

    void SetUp() override {
        target_ = std::make_unique<RenderTarget>(kWidth, kHeight);
        renderer_ = std::make_unique<Renderer>();
        // The screen takes the target's size, so points from WorldToScreenPoint can be used
        // directly as pixel positions in the target.
        scene_.Service<Screen>().SetResolution(kWidth, kHeight);
    }
    // Both go while the suite's window still stands.
    void TearDown() override {
        renderer_.reset();
        target_.reset();
    }

    // Binds the target for each frame, so that Pixel reads what was just drawn.
    void RenderFrame() {
        target_->Bind();
        renderer_->Render(scene_);
    }
    // Counts from the bottom-left corner: y = 0 is the bottom row and y = 159 the top one.
    glm::u8vec4 Pixel(int x, int y) const { return target_->ReadPixel(x, y); }

    static std::unique_ptr<Window> window_;
    Scene scene_;
    std::unique_ptr<RenderTarget> target_;
    std::unique_ptr<Renderer> renderer_;
};

// The offscreen context with a scene that has a main camera over black, and a way to put meshes in it.
class OffscreenScene : public OffscreenGl {
protected:
    void SetUp() override {
        OffscreenGl::SetUp();
        Object& camObj = scene_.CreateObject("Main Camera");
        camObj.SetTag("MainCamera");
        camera_ = &camObj.AddComponent<Camera>();
        camera_->backgroundColor = {0, 0, 0, 1};
    }
    // A mesh with its own material of `shader`, at a position and uniform scale.
    MeshRenderer& Add(const char* mesh, const char* shader, glm::vec3 pos, float scale) {
        Object& o = scene_.CreateObject(mesh);
        o.GetTransform().SetPosition(pos);
        o.GetTransform().SetLocalScale(scale);
        auto& mr = o.AddComponent<MeshRenderer>();
        mr.SetMesh(Mesh::Builtin(mesh));
        mr.SetSharedMaterial(std::make_shared<Material>(shader));
        return mr;
    }
    Camera* camera_ = nullptr;
};

// An offscreen GLES 3.0 context, or null with the reason where the machine has none.
inline std::unique_ptr<Window> OffscreenEsWindow(int width, int height, std::string* why) {
    WindowOptions o;
    o.offscreen = true;
    o.width = width;
    o.height = height;
    o.es = true;
    // Only a PlatformError means there is no context here; another exception still fails the
    // calling test.
    try {
        return std::make_unique<Window>(o);
    } catch (const PlatformError& e) {
        *why = e.what();
        return nullptr;
    }
}

// Builds every variant of `def` the renderer can ask for: fog, each switch, and the flat-faced, the skinned
// or the traced form, in every combination; a failure names the variant.
inline void ExpectEveryVariantBuilds(Renderer& renderer, const ShaderDef& def) {
    const uint32_t switches = (2u << def.switches.size()) - 1u;
    // each form plain or instanced
    constexpr uint32_t kInstanced = Renderer::kInstancedVariant;
    for (const uint32_t form :
         {0u, Renderer::kFlatFacesVariant, Renderer::kSkinnedVariant, Renderer::kTracedVariant, kInstanced,
          Renderer::kFlatFacesVariant | kInstanced, Renderer::kSkinnedVariant | kInstanced,
          Renderer::kTracedVariant | kInstanced})
        for (uint32_t bits = 0; bits <= switches; ++bits) {
            SCOPED_TRACE(def.name + " variant " + std::to_string(bits) + " form " + std::to_string(form));
            EXPECT_NO_THROW(renderer.MaterialProgram(def, bits | form));
        }
}

// Colour channels 0..1 to bytes, for comparisons with read-back pixels.
inline glm::ivec3 Bytes(const glm::vec4& c) {
    // Alpha is dropped. A channel of 0.2 gives 51, and one of 1.3 is clamped and gives 255.
    return glm::ivec3(glm::round(glm::clamp(glm::vec3(c), 0.0f, 1.0f) * 255.0f));
}

// The pixel expression is evaluated once per channel, so it must have no side effects.
#define EXPECT_PIXEL_NEAR(pixel, expectedBytes, tolerance)                                       \
    do {                                                                                         \
        const glm::ivec3 got_(pixel.r, pixel.g, pixel.b);                                        \
        const glm::ivec3 want_ = (expectedBytes);                                                \
        EXPECT_LE(glm::abs(got_.r - want_.r), tolerance) << "r " << got_.r << " vs " << want_.r; \
        EXPECT_LE(glm::abs(got_.g - want_.g), tolerance) << "g " << got_.g << " vs " << want_.g; \
        EXPECT_LE(glm::abs(got_.b - want_.b), tolerance) << "b " << got_.b << " vs " << want_.b; \
    } while (0)

}  // namespace engine::test
