#include "engine/platform/WindowRunner.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/input/Input.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/Window.h"
#include "engine/render/GL.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"

namespace engine {

RunOptions ParseRunOptions(int argc, const char* const* argv) {
    RunOptions o;
    auto value = [&](int& i, const char* flag) -> std::string {
        if (i + 1 >= argc) throw OptionError(std::string(flag) + " needs a value");
        return argv[++i];
    };
    auto number = [&](int& i, const char* flag) {
        const std::string v = value(i, flag);
        char* end = nullptr;
        const double d = std::strtod(v.c_str(), &end);
        if (v.empty() || end == nullptr || *end != '\0' || !(d >= 0.0))
            throw OptionError(std::string(flag) + " needs a number of 0 or more, not \"" + v + "\"");
        return d;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--screenshot")
            o.screenshotFile = value(i, "--screenshot");
        else if (a == "--at")
            o.screenshotAt = number(i, "--at");
        else if (a == "--exit-after-screenshot")
            o.exitAfterScreenshot = true;
        else if (a == "--show-fps")
            o.showFps = true;
        else if (a == "--simulate-notch")
            o.simulateNotch = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--offscreen")
            o.offscreen = true;
        else if (a == "--frames")
            o.maxFrames = static_cast<long>(number(i, "--frames"));
    }
    return o;
}

namespace {

using Clock = std::chrono::steady_clock;

// The window's size for a render size: as tall as most of the display allows, at the render's aspect.
glm::ivec2 InitialWindowSize(glm::ivec2 render) {
    int maxH = 900;
    SDL_Rect usable;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200)
        maxH = usable.h * 9 / 10;
    const int h = std::min(render.y, maxH);
    return {std::max(1, render.x * h / std::max(1, render.y)), h};
}

void Present(const RenderTarget& target, Window& window, const Letterbox& lb) {
    const glm::ivec2 win = window.DrawableSize();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, win.x, win.y);
    glDisable(GL_SCISSOR_TEST);
    if (lb.size != win) {  // black bars where the image does not reach
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, target.Framebuffer());
    glBlitFramebuffer(0, 0, target.Width(), target.Height(), lb.offset.x, lb.offset.y,
                      lb.offset.x + lb.size.x, lb.offset.y + lb.size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    window.Swap();
}

}  // namespace

int RunWindow(Scene& scene, const RunOptions& options) {
    Screen& screen = scene.Service<Screen>();
    Input& input = scene.Service<Input>();
    if (options.simulateNotch) screen.SimulateTypicalNotch();

    WindowOptions wo;
    wo.title = options.title;
    wo.offscreen = options.offscreen;
    // a provisional size; the real one follows the display's size below
    const glm::ivec2 render0(screen.Width(), screen.Height());
    wo.width = std::max(1, render0.x / 2);
    wo.height = std::max(1, render0.y / 2);
    Window window(wo);
    if (!window.IsOffscreen()) {
        const glm::ivec2 size = InitialWindowSize(render0);
        SDL_SetWindowSize(window.Handle(), size.x, size.y);
        SDL_SetWindowPosition(window.Handle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        if (options.fullscreen) window.SetFullscreen(true);
    }
    // with no window to look at, frames run as fast as they render, each one frame of the target rate long,
    // so a screenshot at a game time shows the same frame on every machine
    const bool virtualClock = window.IsOffscreen();

    Renderer renderer;
    RenderTarget target(screen.Width(), screen.Height());
    SdlInputTranslator translator;
    int vsync = -2;
    bool screenshotTaken = false;
    int exitCode = 0;
    long frame = 0;
    auto last = Clock::now();
    auto nextFrame = last;
    auto fpsStart = last;
    int fpsFrames = 0;

    for (;;) {
        if (screen.VSyncCount() != vsync) {
            vsync = screen.VSyncCount();
            window.SetVSync(vsync > 0 ? 1 : 0);
        }
        const glm::ivec2 renderSize(screen.Width(), screen.Height());
        target.Resize(renderSize.x, renderSize.y);
        const glm::ivec2 drawable = window.DrawableSize();
        const Letterbox lb = FitLetterbox(drawable, renderSize);
        int winW = 1, winH = 1;
        SDL_GetWindowSize(window.Handle(), &winW, &winH);
        const glm::vec2 pointScale(static_cast<float>(drawable.x) / std::max(1, winW),
                                   static_cast<float>(drawable.y) / std::max(1, winH));

        bool quit = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) screen.SetFocus(true);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) screen.SetFocus(false);
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit = true;
                continue;
            }
            switch (translator.Translate(e, input, lb, pointScale, drawable.y)) {
                case SdlInputTranslator::Result::Quit:
                    quit = true;
                    break;
                case SdlInputTranslator::Result::ToggleFullscreen:
                    window.ToggleFullscreen();
                    break;
                default:
                    break;
            }
        }
        if (quit) break;

        const int fps = screen.TargetFrameRate();
        const auto now = Clock::now();
        float dt = virtualClock ? 1.0f / static_cast<float>(fps > 0 ? fps : 60)
                                : std::chrono::duration<float>(now - last).count();
        last = now;
        if (frame == 0 && !virtualClock) dt = 1.0f / 60.0f;
        scene.Frame(dt);

        target.Bind();
        renderer.Render(scene, renderSize);
        if (!options.screenshotFile.empty() && !screenshotTaken &&
            scene.GetTime().time + 1e-4 >= options.screenshotAt) {
            screenshotTaken = true;
            std::string error;
            if (!WritePng(options.screenshotFile, target.Width(), target.Height(), target.ReadPixels(),
                          &error)) {
                std::fprintf(stderr, "screenshot failed: %s\n", error.c_str());
                exitCode = 1;
            }
            if (options.exitAfterScreenshot) break;
        }
        Present(target, window, lb);
        ++frame;
        ++fpsFrames;

        if (options.showFps) {
            const double span = std::chrono::duration<double>(Clock::now() - fpsStart).count();
            if (span >= 1.0) {
                const double rate = fpsFrames / span;
                char title[160];
                std::snprintf(title, sizeof title, "%s - %.1f fps", options.title.c_str(), rate);
                SDL_SetWindowTitle(window.Handle(), title);
                std::printf("FPS %.1f\n", rate);
                std::fflush(stdout);
                fpsStart = Clock::now();
                fpsFrames = 0;
            }
        }
        if (options.afterFrame && !options.afterFrame(frame - 1)) break;
        if (options.maxFrames > 0 && frame >= options.maxFrames) break;

        // pace to the target rate unless the display's vertical sync already does
        if (!virtualClock && fps > 0 && vsync <= 0) {
            nextFrame +=
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            const auto t = Clock::now();
            if (nextFrame < t - std::chrono::milliseconds(100))
                nextFrame = t;  // fell behind: do not race to catch up
            std::this_thread::sleep_until(nextFrame);
        }
    }
    return exitCode;
}

}  // namespace engine
