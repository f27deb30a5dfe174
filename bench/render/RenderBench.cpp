// Frame cost of a scene shaped like the game's (a ball, 12 rings, 2 tubes, a floor, the sky, 200
// particles, 40 widgets with text) at 720 × 1560, next to a bare clear-and-present frame of the same size.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Deformer.h"
#include "engine/render/GL.h"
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

using namespace engine;

namespace {

constexpr int kW = 720, kH = 1560;
constexpr int kWarmup = 20, kFrames = 300;

std::shared_ptr<Material> Jelly(glm::vec4 c) {
    auto m = std::make_shared<Material>("Jelly");
    m->SetColor("_Color", c);
    m->SetColor("_ColorDimCurve", glm::vec4(glm::vec3(c) * 0.6f, 1));
    return m;
}

MeshRenderer& Add(Scene& s, const char* mesh, std::shared_ptr<Material> m, glm::vec3 pos, glm::vec3 scale,
                  glm::vec3 euler = {}) {
    Object& o = s.CreateObject(mesh);
    o.GetTransform().SetPosition(pos);
    o.GetTransform().SetLocalScale(scale);
    o.GetTransform().SetEulerAngles(euler);
    auto& mr = o.AddComponent<MeshRenderer>();
    mr.SetMesh(Mesh::Builtin(mesh));
    mr.SetSharedMaterial(std::move(m));
    return mr;
}

void BuildGameLikeScene(Scene& s) {
    s.Service<Screen>().SetResolution(kW, kH);
    Object& cam = s.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>().fieldOfView = 40;
    cam.GetTransform().SetPosition({-20, 40, 0});
    cam.GetTransform().SetEulerAngles({25, 90, 0});
    Object& light = s.CreateObject("Light");
    light.GetTransform().SetEulerAngles({50, 60, 0});
    light.AddComponent<Light>();
    RenderSettings& rs = s.Service<RenderSettings>();
    rs.fog = true;
    rs.fogColor = {0.97f, 0.84f, 0.94f, 1};
    rs.fogStartDistance = 140;
    rs.fogEndDistance = 420;
    rs.Skybox().SetColor("_Color1", {0.99f, 0.8f, 0.9f, 1});
    rs.Skybox().SetColor("_Color2", {0.45f, 0.6f, 1.0f, 1});

    Add(s, "Box", Jelly({0.55f, 0.35f, 0.9f, 1}), {200, -1, 0}, {500, 2, 45}).GetObject().SetName("Floor");
    MeshRenderer& ball = Add(s, "Sphere", Jelly({1, 0.25f, 0.52f, 1}), {38, 8, 0}, glm::vec3(7.5f));
    Deformable& host = ball.GetObject().AddComponent<Deformable>();
    Object& squash = s.CreateObject("Squash and Stretch", &ball.GetTransform());
    host.AddDeformer(squash.AddComponent<SquashStretchDeformer>());
    squash.GetComponent<SquashStretchDeformer>()->SetFactor(-0.2f);
    Object& bulge = s.CreateObject("Bulge", &ball.GetTransform());
    host.AddDeformer(bulge.AddComponent<BulgeDeformer>());
    bulge.GetComponent<BulgeDeformer>()->SetFactor(-0.08f);
    const glm::vec4 colors[4] = {
        {1, 0.25f, 0.52f, 1}, {1, 0.8f, 0.16f, 1}, {0.2f, 0.8f, 1, 1}, {0.4f, 0.9f, 0.3f, 1}};
    for (int row = 0; row < 4; ++row)
        for (int lane = 0; lane < 3; ++lane)
            Add(s, "Torus", Jelly(colors[(row + lane) % 4]), {80.0f + row * 45.0f, 9, -13.0f + 13.0f * lane},
                glm::vec3(14, 14, 14), {90, 90, 0});
    Add(s, "Tube", Jelly(colors[1]), {120, 6, -6}, {10, 12, 10});
    Add(s, "Tube", Jelly(colors[2]), {120, 6, 6}, {10, 12, 10});

    Object& puff = s.CreateObject("Puff");
    puff.GetTransform().SetPosition({45, 8, 0});
    auto& ps = puff.AddComponent<ParticleSystem>();
    ps.startLifetime = 1000;
    ps.startSpeed = 3;
    ps.startSize = 1.2f;
    ps.playOnAwake = false;
    ps.Emit(200);

    Object& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < 20; ++i) {
        Object& box = s.CreateObject("Box", &canvas.GetTransform());
        auto& rt = box.AddComponent<RectTransform>();
        rt.SetSizeDelta({120, 80});
        rt.SetAnchoredPosition({-300.0f + (i % 5) * 150.0f, 500.0f - (i / 5) * 110.0f});
        box.AddComponent<Image>().SetColor({1, 1, 1, 0.8f});
        Object& label = s.CreateObject("Text", &box.GetTransform());
        auto& lrt = label.AddComponent<RectTransform>();
        lrt.SetSizeDelta({120, 80});
        Text& t = label.AddComponent<Text>();
        t.SetText(std::to_string(1000 + i * 37));
        t.fontSize = 40;
        t.outlineWidth = 3;
        t.SetColor({1, 0.9f, 0.3f, 1});
    }
}

double P99(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(0.99 * (v.size() - 1))];
}

// One frame's wall time, the GPU's work included, not just the commands' submission.
template <class F>
double TimeFrame(F frame) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Two kinds of frame timed in turns, so both see the same load from the rest of the machine.
template <class A, class B>
std::pair<std::vector<double>, std::vector<double>> TimeInterleaved(A a, B b, int frames) {
    std::vector<double> ta, tb;
    for (int i = 0; i < kWarmup + frames; ++i) {
        const double da = TimeFrame(a), db = TimeFrame(b);
        if (i >= kWarmup) ta.push_back(da), tb.push_back(db);
    }
    return {ta, tb};
}

void Present(const RenderTarget& target, Window& window) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, kW, kH);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
    glBlitFramebuffer(0, 0, kW, kH, 0, 0, kW, kH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    window.Swap();
}

}  // namespace

int main() {
    RegisterUIComponents();
    WindowOptions wo;
    wo.offscreen = true;
    wo.width = kW;
    wo.height = kH;
    Window window(wo);
    window.SetVSync(0);
    RenderTarget target(kW, kH);
    Renderer renderer;

    Scene scene;
    BuildGameLikeScene(scene);
    auto clearFrame = [&] {
        target.Bind();
        glClearColor(0.2f, 0.3f, 0.5f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        Present(target, window);
    };
    // what the game's window loop does each frame: the scene's update, its drawing and the present
    auto gameFrame = [&] {
        scene.Frame(1.0f / 60.0f);
        target.Bind();
        renderer.Render(scene);
        Present(target, window);
    };
    const auto [clear, game] = TimeInterleaved(clearFrame, gameFrame, kFrames);
    const double clearP99 = P99(clear), gameP99 = P99(game);

    if (const char* png = std::getenv("JL_BENCH_PNG")) {
        target.Bind();
        renderer.Render(scene);
        std::string error;
        if (!WritePng(png, kW, kH, target.ReadPixels(), &error)) std::fprintf(stderr, "%s\n", error.c_str());
    }
    if (std::getenv("JL_BENCH_PARTS")) {
        // each part's cost: the whole frame against the frame without it, timed in turns
        auto part = [&](const char* name, const char* objName) {
            auto show = [&](bool on) {
                for (Object* o : scene.Objects())
                    if (o->Name() == objName) o->SetActive(on);
            };
            const auto [with, without] = TimeInterleaved(
                gameFrame,
                [&] {
                    show(false);
                    gameFrame();
                    show(true);
                },
                kFrames / 2);
            std::printf("%-10s %6.3f ms (p99 %.3f with, %.3f without)\n", name, P99(with) - P99(without),
                        P99(with), P99(without));
        };
        part("ui", "Canvas");
        part("particles", "Puff");
        part("rings", "Torus");
        part("tubes", "Tube");
        part("floor", "Floor");
        part("ball", "Sphere");
    }
    std::printf("scene: %d draw calls, %d triangles\n", renderer.LastStats().drawCalls,
                renderer.LastStats().triangles);
    std::printf("BENCH render_clear_p99_ms %.3f ms\n", clearP99);
    std::printf("BENCH render_p99_ms %.3f ms\n", gameP99);
    std::printf("BENCH render_ratio_vs_clear %.3f ratio\n", gameP99 / clearP99);
    return 0;
}
