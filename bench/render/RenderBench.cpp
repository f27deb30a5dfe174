// Frame cost of a scene shaped like the game's (a ball, 12 rings, 2 tubes, a floor, the sky, 200
// particles, 40 widgets with text) at 720 × 1560, next to a bare clear-and-present frame of the same size.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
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
#include "game/render/GameShaders.h"

using namespace engine;

namespace {

// Draws two kinds of frame in turns into one offscreen target: a bare clear, and a full update and
// render of a synthetic scene. Both end in the same Present, so the difference between them is the
// scene's own cost. TimeFrame appends each frame's times to a Samples, and the percentile
// functions reduce those to the printed figures. Two environment variables add optional work after
// the main timing: JL_BENCH_PNG saves a picture, and JL_BENCH_PARTS times the scene again with one
// part hidden at a time.
constexpr int kW = 720, kH = 1560;
// Counted in pairs of frames: 20 of each kind are thrown away, then 300 of each are kept. The
// timing of single parts keeps half as many.
constexpr int kWarmup = 20, kFrames = 300;

// The game's own materials, so the shaders run with the features the game turns on.
std::shared_ptr<const Material> GameMaterial(const std::string& path) {
    return Resources::Load<Material>(path);
}

// The object is named after its mesh, and main's per-part timing finds objects by that name. The
// returned reference is to a component held by the scene.
MeshRenderer& Add(Scene& s, const char* mesh, std::shared_ptr<const Material> m, glm::vec3 pos,
                  glm::vec3 scale, glm::vec3 euler = {}) {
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
    // The same size as the render target main draws into.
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
    // The settings hold a material that can be modified while the loaded one is const, so the sky
    // gets its own material with the properties copied over.
    rs.skybox = std::make_shared<Material>();
    rs.skybox->CopyPropertiesFrom(*GameMaterial("Materials/Sky"));

    // Renamed because the widgets below are called "Box" too; hiding the floor by its mesh name
    // would hide them as well.
    Add(s, "Box", GameMaterial("Materials/Track/Floor"), {200, -1, 0}, {500, 2, 45})
        .GetObject()
        .SetName("Floor");
    MeshRenderer& ball =
        Add(s, "Sphere", GameMaterial("Materials/JellyMaterials/1"), {38, 8, 0}, glm::vec3(7.5f));
    // Each deformer sits on a child object of the ball and takes effect through the ball's
    // Deformable, so it has to be added there explicitly.
    Deformable& host = ball.GetObject().AddComponent<Deformable>();
    Object& squash = s.CreateObject("Squash and Stretch", &ball.GetTransform());
    host.AddDeformer(squash.AddComponent<SquashStretchDeformer>());
    squash.GetComponent<SquashStretchDeformer>()->SetFactor(-0.2f);
    Object& bulge = s.CreateObject("Bulge", &ball.GetTransform());
    host.AddDeformer(bulge.AddComponent<BulgeDeformer>());
    bulge.GetComponent<BulgeDeformer>()->SetFactor(-0.08f);
    // Cycles through materials 1 to 4: row 3, lane 2 gives 5 % 4 + 1 = 2. Neighbouring rings in a
    // row or a lane therefore differ in material.
    auto jelly = [](int i) { return GameMaterial("Materials/JellyMaterials/" + std::to_string(i % 4 + 1)); };
    // Four rows of three make the 12 rings, with x from 80 to 215 and z at -13, 0 and 13.
    for (int row = 0; row < 4; ++row)
        for (int lane = 0; lane < 3; ++lane)
            Add(s, "Torus", jelly(row + lane), {80.0f + row * 45.0f, 9, -13.0f + 13.0f * lane},
                glm::vec3(14, 14, 14), {90, 90, 0});
    Add(s, "Tube", jelly(1), {120, 6, -6}, {10, 12, 10});
    Add(s, "Tube", jelly(2), {120, 6, 6}, {10, 12, 10});

    // a steady 200 live particles: each lives two seconds, a hundred are born every second
    Object& puff = s.CreateObject("Puff");
    puff.GetTransform().SetPosition({45, 8, 0});
    auto& ps = puff.AddComponent<ParticleSystem>();
    ps.startLifetime = 2;
    ps.startSpeed = 3;
    ps.startSize = 1.2f;
    ps.endSizeFactor = 1;
    ps.rateOverTime = 100;
    ps.duration = 1;
    ps.loop = true;
    // Started by hand instead, because the simulation below has to run before the scene's first
    // frame.
    ps.playOnAwake = false;
    ps.Play();
    // 120 steps of 1/60 s add up to the two-second lifetime, the time it takes births and deaths
    // to balance.
    for (int i = 0; i < 120; ++i) ps.Simulate(1.0f / 60.0f);  // already at its steady count

    Object& canvas = s.CreateObject("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    // Each turn makes a box and a label, hence 40 widgets from 20 turns. They fill five columns
    // and four rows: i = 7 is column 2, row 1, at (0, 390). The row relies on i / 5 being an
    // integer division.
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
        // Gives 20 different four-digit strings, from 1000 to 1703.
        t.SetText(std::to_string(1000 + i * 37));
        t.fontSize = 40;
        t.outlineWidth = 3;
        t.SetColor({1, 0.9f, 0.3f, 1});
    }
}

// Takes a copy because it sorts. The index is rounded down with no interpolation: for 300 samples,
// q = 0.99 gives index 296, the fourth largest, and q = 1 the maximum. v must not be empty, as
// size() - 1 would wrap around, and q must lie in 0 to 1.
double Percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}
double P99(const std::vector<double>& v) {
    return Percentile(v, 0.99);
}
double P50(const std::vector<double>& v) {
    return Percentile(v, 0.5);
}
// Frame times of one kind of frame: wall time, and the processor time all of the process's threads
// (the rasteriser's included) spent on it, which a busy machine disturbs far less.
struct Samples {
    // One entry per frame in each, in milliseconds. mainCpu covers only the thread that calls
    // TimeFrame.
    std::vector<double> wall, cpu, mainCpu;
};

// Converts to milliseconds: 2 s and 500,000,000 ns become 2500. The process clock adds up all
// threads, so a frame's processor time can exceed its wall time.
double CpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// One frame, the GPU's work included, not just the commands' submission.
template <class F>
void TimeFrame(F frame, Samples& out) {
    const double c0 = CpuMs(), m0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    // Waits here until the GPU is done, so that one frame's leftover work is not charged to the
    // next frame, which is of the other kind.
    glFinish();
    out.wall.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    out.cpu.push_back(CpuMs() - c0);
    out.mainCpu.push_back(CpuMs(CLOCK_THREAD_CPUTIME_ID) - m0);
}

// Two kinds of frame timed in turns, so both see the same load from the rest of the machine.
template <class A, class B>
std::pair<Samples, Samples> TimeInterleaved(A a, B b, int frames) {
    // The warm-up samples go into warm and are dropped. The pair keeps the argument order: a's
    // samples first, then b's.
    Samples sa, sb, warm;
    for (int i = 0; i < kWarmup; ++i) TimeFrame(a, warm), TimeFrame(b, warm);
    for (int i = 0; i < frames; ++i) TimeFrame(a, sa), TimeFrame(b, sb);
    return {sa, sb};
}

// What a part adds to a frame, in medians of wall and processor time.
void PrintPart(const char* name, const Samples& with, const Samples& without) {
    // A difference of two medians, so for a very cheap part noise can push it below zero.
    std::printf("%-10s %6.3f ms wall, %6.3f ms cpu (median with %.3f, without %.3f)\n", name,
                P50(with.wall) - P50(without.wall), P50(with.cpu) - P50(without.cpu), P50(with.wall),
                P50(without.wall));
}

void Present(const RenderTarget& target, Window& window) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, kW, kH);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
    // Source and destination have the same size, so this is a one-to-one copy of the colour and
    // the linear filter has nothing to scale.
    glBlitFramebuffer(0, 0, kW, kH, 0, 0, kW, kH, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    window.Swap();
}

}  // namespace

int main() {
    // The component types and shaders are registered before the scene that uses them is built.
    RegisterUIComponents();
    RegisterGameShaders();  // the game's materials name them
    WindowOptions wo;
    wo.offscreen = true;
    wo.width = kW;
    wo.height = kH;
    // Created before the target and the renderer, which need its GL context.
    Window window(wo);
    // With vertical sync on, a swap could wait for the display and hide the real cost of a frame.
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
        // A fixed time step, so the scene advances equally per frame however fast the machine is.
        scene.Frame(1.0f / 60.0f);
        target.Bind();
        renderer.Render(scene);
        Present(target, window);
    };
    const auto [clear, game] = TimeInterleaved(clearFrame, gameFrame, kFrames);
    const double clearP99 = P99(clear.wall), gameP99 = P99(game.wall);

    // Done after the main timing, so reading back the pixels does not disturb it. Nothing updates
    // the scene here, so the picture shows it as the last game frame left it.
    if (const char* png = std::getenv("JL_BENCH_PNG")) {
        target.Bind();
        renderer.Render(scene);
        std::string error;
        if (!WritePng(png, kW, kH, target.ReadPixels(), &error)) std::fprintf(stderr, "%s\n", error.c_str());
    }
    if (std::getenv("JL_BENCH_PARTS")) {
        // each part's cost: the whole frame against the frame without it, timed in turns
        auto part = [&](const char* name, const char* objName) {
            // Switches every object of that name, so "Torus" covers all 12 rings at once.
            auto show = [&](bool on) {
                for (Object* o : scene.Objects())
                    if (o->Name() == objName) o->SetActive(on);
            };
            const auto [with, without] = TimeInterleaved(
                gameFrame,
                [&] {
                    // Hidden for this one frame only: the next frame in turn is the full one and
                    // needs the part back.
                    show(false);
                    gameFrame();
                    show(true);
                },
                kFrames / 2);
            PrintPart(name, with, without);
        };
        {
            RenderSettings& rs = scene.Service<RenderSettings>();
            // The sky is a setting and not an object, so it is switched here by pointer. This copy
            // keeps the material alive while the setting is null.
            std::shared_ptr<Material> sky = rs.skybox;
            const auto [with, without] = TimeInterleaved(
                gameFrame,
                [&] {
                    rs.skybox = nullptr;
                    gameFrame();
                    rs.skybox = sky;
                },
                kFrames / 2);
            PrintPart("sky", with, without);
        }
        // The second argument must match a name given in BuildGameLikeScene. "Canvas" stands for
        // the whole interface, as the boxes and their labels are its descendants.
        part("ui", "Canvas");
        part("particles", "Puff");
        part("rings", "Torus");
        part("tubes", "Tube");
        part("floor", "Floor");
        part("ball", "Sphere");
    }
    std::printf("scene: %d draw calls, %d triangles\n", renderer.LastStats().drawCalls,
                renderer.LastStats().triangles);
    std::printf(
        "median: clear %.3f ms, game %.3f ms; cpu per frame: clear %.3f ms, game %.3f ms, of which the "
        "main thread %.3f ms\n",
        P50(clear.wall), P50(game.wall), P50(clear.cpu), P50(game.cpu), P50(game.mainCpu));
    // the spread, since a shared machine's slow spells show in the upper percentiles first
    for (const double q : {0.5, 0.9, 0.99, 1.0})
        std::printf("percentile %.2f: clear %.3f ms, game %.3f ms\n", q, Percentile(clear.wall, q),
                    Percentile(game.wall, q));
    std::printf("BENCH render_clear_p99_ms %.3f ms\n", clearP99);
    std::printf("BENCH render_p99_ms %.3f ms\n", gameP99);
    // Compares the two 99th percentiles: 6 ms for the game against 2 ms for the clear would print
    // 3.
    std::printf("BENCH render_ratio_vs_clear %.3f ratio\n", gameP99 / clearP99);
    return 0;
}
