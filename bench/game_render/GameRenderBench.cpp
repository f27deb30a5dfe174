// The real game drawn as its window loop draws it: `Scenes/Main` at 720 × 1560 offscreen, the perfect bot
// playing level 1, every frame from the first row close to the ball until the success panel has opened.
// Each game frame (the loop's draw and present) is timed in turns with a reference frame that does only
// what no frame can skip: the same clear, one screen-filling triangle shaded once per pixel with the lit,
// fogged jelly shader, and the same copy to the window. Besides the times, it reports counts that do not
// move with the machine's load: fragment shader runs per pixel, draw calls and heap allocations a frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "RunReport.h"
#include "bench/common/AllocationCounter.h"
#include "engine/assets/ObjectFile.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/PresentFrame.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/GL.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/PipelineStatistics.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/storage/DataDirectory.h"
#include "engine/storage/KeyValueStore.h"
#include "game/GameComponents.h"
#include "game/core/PlayerPreferences.h"
#include "game/core/SceneManager.h"
#include "game/ui/GUIManager.h"

using namespace engine;

namespace {

constexpr int kW = 720, kH = 1560;
constexpr float kDt = 1.0f / 60.0f;
// Where the ball sits on the track, and how close a row must come for the stretch to begin.
constexpr float kBallX = 38.0f;
constexpr float kCloseRow = 40.0f;
// Frames drawn before the stretch, so that every program the stretch needs is built.
constexpr int kWarmFrames = 30;

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

double Ms(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void Goal(const char* name, double value, double limit) {
    std::printf("goal %s at most %g: %s\n", name, limit, value <= limit ? "met" : "MISSED");
}

// The frame every frame must at least be: the game's clear, one triangle over the whole screen drawn with
// the jelly shader (lit, fogged) so every pixel is shaded once, and the window loop's present.
class OnePassFrame {
public:
    OnePassFrame(Renderer& renderer, RenderTarget& target, Window& window)
        : renderer_(renderer), target_(target), window_(window) {
        material_ = Resources::Load<Material>("Materials/JellyMaterials/1");
        def_ = FindShaderDef("Jelly");
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vbo_);
    }
    ~OnePassFrame() {
        glDeleteBuffers(1, &vbo_);
        glDeleteVertexArrays(1, &vao_);
    }

    // Places the triangle across the game camera's view, at a depth inside the fog's span.
    void Aim(Scene& scene) {
        Camera* cam = Camera::Main(scene);
        const glm::mat4 proj = cam->ProjectionMatrix(static_cast<float>(kW) / static_cast<float>(kH));
        const glm::mat4 view = cam->ViewMatrix();
        viewProj_ = proj * view;
        const glm::mat4 inverse = glm::inverse(viewProj_);
        camPos_ = cam->GetTransform().Position();
        forward_ = -glm::normalize(glm::vec3(view[0][2], view[1][2], view[2][2]));
        RenderSettings& rs = scene.Service<RenderSettings>();
        const float depth = 0.5f * (rs.fogStartDistance + rs.fogEndDistance);
        // the depth's value in normalised coordinates, from a point straight ahead
        const glm::vec4 ahead = viewProj_ * glm::vec4(camPos_ + forward_ * depth, 1.0f);
        const float z = ahead.z / ahead.w;
        std::vector<Vertex> corners;
        for (const glm::vec2 ndc :
             {glm::vec2(-1.5f, -1.5f), glm::vec2(5.0f, -1.5f), glm::vec2(-1.5f, 5.0f)}) {
            const glm::vec4 p = inverse * glm::vec4(ndc, z, 1.0f);
            corners.push_back({glm::vec3(p) / p.w, -forward_, glm::vec2(0.5f)});
        }
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(corners.size() * sizeof(Vertex)),
                     corners.data(), GL_STATIC_DRAW);
        BindVertexLayout();
        glBindVertexArray(0);
        toLight_ = glm::normalize(glm::vec3(-0.3f, 1.0f, -0.4f));
        for (Object* o : scene.Objects())
            if (Light* light = o->GetComponent<Light>(); light != nullptr && o->ActiveInHierarchy()) {
                toLight_ = -glm::normalize(light->Direction());
                lightColor_ = light->color * light->intensity;
            }
        const float span = std::max(rs.fogEndDistance - rs.fogStartDistance, 1e-4f);
        fogLinear_ = glm::vec2(1.0f / span, -rs.fogStartDistance / span);
        fogColor_ = rs.fogColor;
    }

    void Draw() {
        target_.Bind();
        glViewport(0, 0, kW, kH);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);  // as the game's frame: its sky sets every colour
        glFlush();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        const ShaderProgram& prog =
            renderer_.MaterialProgram(*def_, Renderer::Variant(*def_, *material_, true));
        prog.Use();
        prog.Set("uViewProj", viewProj_);
        prog.Set("uCameraPos", camPos_);
        prog.Set("uToLight", toLight_);
        prog.Set("uFogColor", fogColor_);
        prog.Set("uFogLinear", fogLinear_);
        prog.Set("uCameraForward", forward_);
        prog.Set("uModel", glm::mat4(1.0f));
        prog.Set("uNormalMatrix", glm::mat3(1.0f));
        for (const ShaderProperty& p : def_->properties) {
            if (p.kind == PropertyKind::Color) prog.Set(p.name, material_->GetColor(p.name));
            if (p.kind == PropertyKind::Float) prog.Set(p.name, material_->GetFloat(p.name));
            if (p.kind == PropertyKind::Texture) {
                renderer_.WhiteTexture().Bind();
                prog.SetInt(p.name, 0);
            }
        }
        if (def_->deriveUniforms) def_->deriveUniforms(prog, *material_, lightColor_);
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glDisable(GL_DEPTH_TEST);
        PresentFrame(target_, window_, FitLetterbox(window_.DrawableSize(), {kW, kH}));
    }

private:
    Renderer& renderer_;
    RenderTarget& target_;
    Window& window_;
    std::shared_ptr<const Material> material_;
    const ShaderDef* def_ = nullptr;
    uint32_t vao_ = 0, vbo_ = 0;
    glm::mat4 viewProj_{1.0f};
    glm::vec3 camPos_{0.0f}, forward_{0.0f, 0.0f, -1.0f}, toLight_{0.0f, 1.0f, 0.0f}, lightColor_{1.0f};
    glm::vec2 fogLinear_{0.0f};
    glm::vec4 fogColor_{0.0f};
};

// Whether a row or a tube has come within kCloseRow of the ball.
bool RowNearBall(const SceneManager& session) {
    for (const ObjectRef& ref : session.EntityRefs())
        if (const Object* e = ref.Get(); e != nullptr && e->GetTransform().Position().x < kBallX + kCloseRow)
            return true;
    return false;
}

}  // namespace

int main() {
    const auto dataDir = std::filesystem::temp_directory_path() / "jl-bench-game-render";
    std::filesystem::remove_all(dataDir);
    SetDataDirectory(dataDir);
    ResetDefaultStore();
    PlayerPreferences::ResetInstance();
    SharedRandom().Seed(1);
    RegisterGameComponents();

    WindowOptions wo;
    wo.offscreen = true;
    wo.width = kW;
    wo.height = kH;
    Window window(wo);
    window.SetVSync(0);

    Scene scene;
    scene.Service<AudioSystem>().SetMuted(true);
    scene.Load(Resources::Load<SceneDesc>("Scenes/Main")->objects);
    Autoplay bot(scene, AutoplayMode::Perfect, 1);
    RunReport report(scene, nullptr, "");
    report.Attach([&](const SessionEvent& e) { bot.OnSessionEvent(e); });
    auto* session = scene.FindWithTag("SceneManager")->GetComponent<SceneManager>();
    auto* ui = scene.FindWithTag("GUIManager")->GetComponent<GUIManager>();
    Screen& screen = scene.Service<Screen>();

    Renderer renderer;
    RenderTarget target(kW, kH);
    PipelineStatistics stats;
    OnePassFrame onePass(renderer, target, window);

    // the window loop's frame: the scene's update, then its draw and present, which are what is timed
    std::vector<double> gameMs, onePassMs, fragmentsPerPixel, drawCalls, allocs;
    auto gameFrame = [&](bool measure) {
        bot.BeforeFrame();
        scene.Frame(kDt);
        const glm::ivec2 size(screen.Width(), screen.Height());
        target.Resize(size.x, size.y);
        const auto t0 = std::chrono::steady_clock::now();
        const size_t allocsBefore = AllocationCount();
        target.Bind();
        if (measure) stats.Begin();
        renderer.Render(scene, size);
        if (measure) stats.End();
        PresentFrame(target, window, FitLetterbox(window.DrawableSize(), size));
        const size_t frameAllocs = AllocationCount() - allocsBefore;
        glFinish();
        if (!measure) return;
        gameMs.push_back(Ms(t0));
        allocs.push_back(static_cast<double>(frameAllocs));
        drawCalls.push_back(renderer.LastStats().drawCalls);
        fragmentsPerPixel.push_back(static_cast<double>(stats.FragmentShaderInvocations()) /
                                    (static_cast<double>(size.x) * size.y));
    };

    // to the first row close to the ball, drawing only the last frames before it
    int frames = 0;
    while (!(session->state() == SceneState::InGame && RowNearBall(*session)) && frames < 60 * 60) {
        bot.BeforeFrame();
        scene.Frame(kDt);
        ++frames;
    }
    for (int i = 0; i < kWarmFrames; ++i) gameFrame(false);
    onePass.Aim(scene);
    for (int i = 0; i < kWarmFrames; ++i) onePass.Draw();
    glFinish();

    while (ui->guiActiveState != UI::UIState::SucessLevel && gameMs.size() < 60 * 120) {
        gameFrame(true);
        const auto t0 = std::chrono::steady_clock::now();
        onePass.Draw();
        glFinish();
        onePassMs.push_back(Ms(t0));
    }
    if (ui->guiActiveState != UI::UIState::SucessLevel) {
        std::fprintf(stderr, "the bot did not win the level\n");
        return 1;
    }
    std::filesystem::remove_all(dataDir);

    const double ratio = Percentile(gameMs, 0.5) / Percentile(onePassMs, 0.5);
    std::printf("stretch: %zu frames of each kind\n", gameMs.size());
    std::printf("BENCH render_game_p50_ms %.3f ms\n", Percentile(gameMs, 0.5));
    std::printf("BENCH render_game_p99_ms %.3f ms\n", Percentile(gameMs, 0.99));
    std::printf("BENCH render_one_pass_p50_ms %.3f ms\n", Percentile(onePassMs, 0.5));
    std::printf("BENCH render_one_pass_p99_ms %.3f ms\n", Percentile(onePassMs, 0.99));
    std::printf("BENCH render_ratio_vs_one_pass %.3f ratio\n", ratio);
    Goal("render_ratio_vs_one_pass", ratio, 1.5);
    const double fpp = Percentile(fragmentsPerPixel, 0.5);
    std::printf("BENCH render_fragments_per_pixel %.3f ratio\n", fpp);
    Goal("render_fragments_per_pixel", fpp, 1.5);
    const double calls = Percentile(drawCalls, 0.5);
    std::printf("BENCH render_draw_calls %.0f count\n", calls);
    Goal("render_draw_calls", calls, 30);
    const double frameAllocs = Percentile(allocs, 0.5);
    std::printf("BENCH render_frame_allocs %.0f count\n", frameAllocs);
    const auto allocating = std::count_if(allocs.begin(), allocs.end(), [](double a) { return a > 0; });
    std::printf("(frames that allocate: %td of %zu, at most %.0f allocations in one)\n", allocating,
                allocs.size(), Percentile(allocs, 1.0));
    Goal("render_frame_allocs", frameAllocs, 0);
    return 0;
}
