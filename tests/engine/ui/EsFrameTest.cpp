// Phones run GLSL ES 3.00: a whole frame — sky, a lit mesh, particles and widgets with text — must draw in
// such a context too, with every program the renderer and the canvas build on the way.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RegisterUIComponents.h"
#include "engine/ui/Text.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

// Builds a small scene in code, renders it once into an offscreen target and checks the result.
// Setup order matters: the window comes first, then the UI components are registered, and only
// then are scene objects created. The checks combine one pixel, which can vouch only for the sky,
// with a draw count that covers the rest.
TEST(EsFrameTest, AWholeFrameDrawsInAGlslEsContext) {
    constexpr int kW = 96, kH = 160;
    std::string why;
    // Declared before the scene, target and renderer, so it is destroyed after them and outlives
    // whatever they hold.
    const std::unique_ptr<Window> window = test::OffscreenEsWindow(kW, kH, &why);
    if (!window) GTEST_SKIP() << "no GLES 3.0 context here: " << why;
    RegisterUIComponents();
    Scene scene;
    scene.Service<Screen>().SetResolution(kW, kH);
    Object& cam = scene.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    RenderSettings& rs = scene.Service<RenderSettings>();
    // The ball's z of 10 lies between the two fog distances, measured from a camera at the origin.
    rs.fog = true;
    rs.fogStartDistance = 5;
    rs.fogEndDistance = 40;
    rs.Skybox().SetColor("_Color1", {0.2f, 0.8f, 0.3f, 1});
    Object& ball = scene.CreateObject("Ball");
    ball.GetTransform().SetPosition({0, 0, 10});
    ball.GetTransform().SetLocalScale(glm::vec3(3));
    auto& mr = ball.AddComponent<MeshRenderer>();
    mr.SetMesh(Mesh::Builtin("Sphere"));
    mr.SetSharedMaterial(std::make_shared<Material>("Unlit"));
    Object& puff = scene.CreateObject("Puff");
    puff.GetTransform().SetPosition({0, 2, 8});
    auto& ps = puff.AddComponent<ParticleSystem>();
    // Stepped by hand: 30 steps of 1/30 make one simulated second before the single frame is
    // drawn.
    ps.playOnAwake = false;
    ps.Play();
    for (int i = 0; i < 30; ++i) ps.Simulate(1.0f / 30.0f);
    Object& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    Object& label = scene.CreateObject("Label", &canvas.GetTransform());
    label.AddComponent<RectTransform>().SetSizeDelta({300, 100});
    label.AddComponent<Image>().SetColor({1, 1, 1, 0.5f});
    Object& words = scene.CreateObject("Words", &label.GetTransform());
    words.AddComponent<RectTransform>().SetSizeDelta({300, 100});
    Text& text = words.AddComponent<Text>();
    text.SetText("42");
    text.outlineWidth = 2;

    RenderTarget target(kW, kH);
    Renderer renderer;
    target.Bind();
    // A throw ends the test here, so the checks below never read an unfinished frame.
    ASSERT_NO_THROW(renderer.Render(scene));
    // the sky's bottom colour shows at the bottom corner, which nothing covers
    const glm::u8vec4 corner = target.ReadPixel(1, 1);
    // Green 0.8 is 204 of 255 and red 0.2 is 51, so both limits leave about 50 levels of slack.
    EXPECT_GT(corner.g, 150);
    EXPECT_LT(corner.r, 100);
    // Requires at least four draws, so a frame showing only the sky would fail.
    EXPECT_GT(renderer.LastStats().drawCalls, 3);
}

}  // namespace
}  // namespace engine
