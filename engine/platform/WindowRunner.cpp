/*
 * Runs a scene in an SDL window: makes the window hidden, sizes and places it, then loops until
 * something ends the run. Each turn drains the events first and then goes one of three ways: a
 * held game runs and draws the overlay, a minimised one does nothing more, and otherwise the scene
 * steps, is drawn into a render target and is copied to the window. Opening is split from running,
 * so the window can be made from a render size alone, before the scene is ready.
 */
#include "engine/platform/WindowRunner.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "engine/platform/Letterbox.h"
#include "engine/platform/PresentFrame.h"
#include "engine/platform/SdlInput.h"
#include "engine/platform/Window.h"
#include "engine/render/GL.h"
#include "engine/render/RenderTarget.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// The window's size for a render size: as tall as most of the display allows, at the render's aspect.
glm::ivec2 InitialWindowSize(glm::ivec2 render) {
    // The height limit when the display's usable area is unknown or 200 or less. With 1200 usable
    // it becomes 1080, so a 1080x2340 render gets a window of 498x1080.
    int maxH = 900;
    SDL_Rect usable;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 200)
        maxH = usable.h * 9 / 10;
    const int h = std::min(render.y, maxH);
    return {std::max(1, render.x * h / std::max(1, render.y)), h};
}

// A saved place brought onto a display that exists: the display holding the window's centre, else the
// first one, centred there; never larger than that display's usable area nor smaller than the minimum.
WindowPlacement ClampToDisplays(WindowPlacement p, glm::ivec2 minimum) {
    const int displays = SDL_GetNumVideoDisplays();
    int chosen = -1;
    SDL_Rect bounds{0, 0, 0, 0};
    for (int d = 0; d < displays && chosen < 0; ++d) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(d, &b) != 0) continue;
        // The centre decides, so a window lying across two displays belongs to one of them.
        const SDL_Point centre{p.x + p.width / 2, p.y + p.height / 2};
        if (SDL_PointInRect(&centre, &b)) chosen = d;
    }
    const bool onDisplay = chosen >= 0;
    if (!onDisplay) chosen = 0;
    // With no readable area, the window's own size at the origin stands in, which keeps the clamps
    // below valid.
    if (SDL_GetDisplayUsableBounds(chosen, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        bounds = {0, 0, std::max(p.width, 1), std::max(p.height, 1)};
    // The minimum is cut to the display's size first, since std::clamp needs its low end no higher
    // than its high end: a minimum of 400 on a display 320 wide gives exactly 320.
    p.width = std::clamp(p.width, std::min(minimum.x, bounds.w), std::max(bounds.w, 1));
    p.height = std::clamp(p.height, std::min(minimum.y, bounds.h), std::max(bounds.h, 1));
    if (!onDisplay) {
        p.x = bounds.x + (bounds.w - p.width) / 2;
        p.y = bounds.y + (bounds.h - p.height) / 2;
    }
    // Must follow the size clamps: with the width no larger than the area, the upper limit cannot
    // fall below the lower. A window 400 wide at x 1800 on a 1920 display moves to 1520.
    p.x = std::clamp(p.x, bounds.x, bounds.x + bounds.w - p.width);
    p.y = std::clamp(p.y, bounds.y, bounds.y + bounds.h - p.height);
    return p;
}

// SDL reads the pixels through a bare pointer, so an icon whose byte count is not width * height *
// 4 is dropped. The surface only borrows those pixels and can be freed once SDL has taken its own
// copy for the window.
void SetIcon(SDL_Window* window, const WindowIcon& icon) {
    if (icon.width <= 0 || icon.height <= 0 ||
        icon.rgba.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height) * 4)
        return;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.rgba.data()), icon.width, icon.height,
                                           32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

// Equal sizes copy pixel for pixel; otherwise the blit stretches. It leaves framebuffer 0 bound,
// so a caller must bind its target again before drawing.
void CopyTarget(const RenderTarget& from, const RenderTarget& to) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.Framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.Framebuffer());
    glBlitFramebuffer(0, 0, from.Width(), from.Height(), 0, 0, to.Width(), to.Height(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
}

// A provisional size, half the render's; the real one follows the display's size once the window is made.
glm::ivec2 ProvisionalSize(glm::ivec2 render) {
    return {std::max(1, render.x / 2), std::max(1, render.y / 2)};
}

}  // namespace

// The icon, minimum size, placement and full screen are left to RunWindow, which also shows the
// window.
std::unique_ptr<Window> OpenRunWindow(const RunOptions& options, glm::ivec2 renderSize) {
    WindowOptions wo;
    wo.title = options.title;
    wo.offscreen = options.offscreen;
    wo.visible = false;
    const glm::ivec2 size = ProvisionalSize(renderSize);
    wo.width = size.x;
    wo.height = size.y;
    return std::make_unique<Window>(wo);
}

int RunWindow(Scene& scene, const RunOptions& options) {
    const Screen& screen = scene.Service<Screen>();
    return RunWindow(scene, options, OpenRunWindow(options, {screen.Width(), screen.Height()}));
}

// Takes the window over and closes it on return. The renderer and targets are locals, so they are
// destroyed before this parameter and still have its GL context.
int RunWindow(Scene& scene, const RunOptions& options, std::unique_ptr<Window> opened) {
    Screen& screen = scene.Service<Screen>();
    Input& input = scene.Service<Input>();
    Window& window = *opened;
    // the scene may have chosen its own resolution while the window was being made
    const glm::ivec2 render0(screen.Width(), screen.Height());
    const glm::ivec2 provisional = ProvisionalSize(render0);
    int madeW = 0, madeH = 0;
    SDL_GetWindowSize(window.Handle(), &madeW, &madeH);
    if (madeW != provisional.x || madeH != provisional.y)
        SDL_SetWindowSize(window.Handle(), provisional.x, provisional.y);
    if (!window.IsOffscreen()) SDL_ShowWindow(window.Handle());
    if (options.simulateNotch) screen.SimulateTypicalNotch();
    // the place the window has when not full screen, as last seen
    WindowPlacement windowed;
    // an offscreen window takes the same place, so scripted runs see what a player's window would
    if (options.minimumSize.x > 0 && options.minimumSize.y > 0)
        SDL_SetWindowMinimumSize(window.Handle(), options.minimumSize.x, options.minimumSize.y);
    if (options.icon && !window.IsOffscreen()) SetIcon(window.Handle(), *options.icon);
    if (options.placement) {
        const WindowPlacement p = ClampToDisplays(*options.placement, options.minimumSize);
        SDL_SetWindowSize(window.Handle(), p.width, p.height);
        SDL_SetWindowPosition(window.Handle(), p.x, p.y);
    } else if (!window.IsOffscreen()) {
        const glm::ivec2 size = InitialWindowSize(render0);
        SDL_SetWindowSize(window.Handle(), std::max(size.x, options.minimumSize.x),
                          std::max(size.y, options.minimumSize.y));
        SDL_SetWindowPosition(window.Handle(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    // Read back rather than taken from the request, as the system may grant another place or size.
    // This comes before full screen is switched on, so the place kept is the windowed one.
    SDL_GetWindowPosition(window.Handle(), &windowed.x, &windowed.y);
    SDL_GetWindowSize(window.Handle(), &windowed.width, &windowed.height);
    if ((options.fullscreen && !window.IsOffscreen()) || (options.placement && options.placement->fullscreen))
        window.SetFullscreen(true);
    // with no window to look at, frames run as fast as they render, each one frame of the target rate long,
    // so a screenshot at a game time shows the same frame on every machine
    const bool virtualClock = window.IsOffscreen();

    Renderer renderer;
    RenderTarget target(screen.Width(), screen.Height());
    std::optional<TextureDecoder> decodeAhead;
    // the game's last frame while the overlay holds it, so the overlay can be drawn again over it alone
    std::optional<RenderTarget> frozen;
    SdlInputTranslator translator, overlayTranslator;
    Input* overlayInput = options.overlay != nullptr ? &options.overlay->Service<Input>() : nullptr;
    // One flag per key: set while a press that onKeyDown took is still down, so its repeats and
    // its release are kept from the game as well.
    bool swallowed[static_cast<size_t>(Key::Count)] = {};
    // Differs from any ordinary count, so the first turn sets the window's vertical sync.
    int vsync = -2;
    bool screenshotTaken = false;
    bool minimised = false;
    bool wasHeld = false;
    int exitCode = 0;
    long frame = 0;
    auto last = Clock::now();
    auto nextFrame = last;
    auto fpsStart = last;
    int fpsFrames = 0;

    // `turn` counts held and minimised passes too, while `frame` counts the frames shown.
    for (long turn = 0;; ++turn) {
        if (options.beforeEvents) options.beforeEvents(turn);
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
        // A drawable 720 pixels wide in a window of 360 points gives 2, so a pointer at point 100
        // is at pixel 200.
        const glm::vec2 pointScale(static_cast<float>(drawable.x) / std::max(1, winW),
                                   static_cast<float>(drawable.y) / std::max(1, winH));

        // Asked anew at each use, because an event handled below can start or end the hold. It is
        // true only with an overlay present, which is what makes overlayInput valid wherever it is
        // dereferenced.
        const auto held = [&] {
            return options.overlay != nullptr && options.holdScene && options.holdScene();
        };
        bool quit = false;
        bool changed = false;  // something a held or minimised window has to draw again
        SDL_Event e;
        // a held or minimised game sleeps until something happens
        bool have = (held() || minimised) && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)
                        ? SDL_WaitEventTimeout(&e, 500) != 0
                        : SDL_PollEvent(&e) != 0;
        // Drains the whole queue in one turn. The wait above gives up after 500 ms, so the
        // callbacks and the overlay still run now and then without input.
        for (; have; have = SDL_PollEvent(&e) != 0) {
            changed = true;
            if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        screen.SetFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        screen.SetFocus(false);
                        if (options.onDeactivated) options.onDeactivated();
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        minimised = true;
                        // Losing focus calls this too, so one minimise may call it twice.
                        if (options.onDeactivated) options.onDeactivated();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        minimised = false;
                        break;
                    case SDL_WINDOWEVENT_MOVED:
                        // Moves and size changes in full screen are not recorded, or the windowed
                        // place would be lost.
                        if (!window.IsFullscreen())
                            SDL_GetWindowPosition(window.Handle(), &windowed.x, &windowed.y);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        if (!window.IsFullscreen())
                            SDL_GetWindowSize(window.Handle(), &windowed.width, &windowed.height);
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        quit = true;
                        break;
                    default:
                        break;
                }
                continue;
            }
            if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
                const std::optional<Key> key = KeyFromSdl(e.key.keysym.sym);
                if (key) {
                    bool& s = swallowed[static_cast<size_t>(*key)];
                    // Only the first press asks the callback; repeats and the release follow its
                    // answer. A release clears the flag after being dropped, so the next press is
                    // asked about afresh.
                    if (e.type == SDL_KEYDOWN && e.key.repeat == 0 && options.onKeyDown)
                        s = options.onKeyDown(*key);
                    if (s) {
                        if (e.type == SDL_KEYUP) s = false;
                        continue;
                    }
                }
            }
            // while held, the game hears nothing: every press goes to the overlay
            const bool toOverlay = held();
            // Game and overlay have a translator each, so state kept between events for one does
            // not affect the other.
            switch ((toOverlay ? overlayTranslator : translator)
                        .Translate(e, toOverlay ? *overlayInput : input, lb, pointScale, drawable.y)) {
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
        const float frameDt = 1.0f / static_cast<float>(fps > 0 ? fps : 60);
        float dt = virtualClock ? frameDt : std::chrono::duration<float>(now - last).count();
        last = now;
        // The first frame has no earlier one to measure from, so it gets a fixed length.
        if (frame == 0 && !virtualClock) dt = 1.0f / 60.0f;

        if (held()) {
            // the overlay's own scene runs its buttons; the game's stays exactly where it was
            if (!wasHeld) {
                // Taken once, as the hold begins, while the target still has the game's last
                // picture without the overlay on it.
                frozen.emplace(target.Width(), target.Height());
                CopyTarget(target, *frozen);
                changed = true;
            }
            wasHeld = true;
            // After a wait of 500 ms the overlay steps by 0.1 s, not 0.5.
            options.overlay->Frame(std::min(dt, 0.1f));
            // An idle hold draws nothing. The frozen frame goes back first, or each redraw of the
            // overlay would land on top of the one before.
            if (changed && !minimised) {
                CopyTarget(*frozen, target);
                target.Bind();
                renderer.RenderOverlays(*options.overlay, renderSize);
                PresentFrame(target, window, lb);
            }
            continue;
        }
        if (wasHeld) {
            // back from the overlay: the game goes on from its next frame as if no time had passed
            wasHeld = false;
            frozen.reset();
            // The measured time may include the wait of the last held turn, so one ordinary frame
            // length replaces it.
            dt = virtualClock ? frameDt : 1.0f / 60.0f;
            nextFrame = now;
        }
        // The scene is not stepped here, yet `last` has already moved on, so time spent minimised
        // does not reach the game in one lump on return.
        if (minimised) {
            nextFrame = now;
            continue;
        }
        scene.Frame(dt);

        target.Bind();
        renderer.Render(scene, renderSize);
        // The small margin lets a time that rounding left just short still count: 0.99995 passes
        // for 1.0. The pixels come from the render target, so the picture has the render's size
        // and no bars.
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
        PresentFrame(target, window, lb);
        // with the first frame shown, the textures it did not need are decoded off the frame's path
        if (!decodeAhead) decodeAhead.emplace();
        ++frame;
        ++fpsFrames;

        // The callback, when set, wins over the fixed option and is asked every frame, so the
        // display can be switched during a run.
        const bool showFps = options.showFpsNow ? options.showFpsNow() : options.showFps;
        const double span = std::chrono::duration<double>(Clock::now() - fpsStart).count();
        if (span >= 1.0) {
            // Divided by the real span, which is usually a little over a second: 75 frames in 1.25
            // s give 60.
            const double rate = fpsFrames / span;
            if (showFps) {
                char title[160];
                std::snprintf(title, sizeof title, "%s - %.1f fps", options.title.c_str(), rate);
                SDL_SetWindowTitle(window.Handle(), title);
                std::printf("FPS %.1f\n", rate);
                std::fflush(stdout);
            } else if (options.showFpsNow) {
                // Puts the plain title back after the callback turns the rate off.
                SDL_SetWindowTitle(window.Handle(), options.title.c_str());
            }
            fpsStart = Clock::now();
            fpsFrames = 0;
        }
        // `frame` has already been raised, so the callback gets the zero-based number of the frame
        // just shown.
        if (options.afterFrame && !options.afterFrame(frame - 1)) break;
        if (options.maxFrames > 0 && frame >= options.maxFrames) break;

        // pace to the target rate unless the display's vertical sync already does
        if (!virtualClock && fps > 0 && vsync <= 0) {
            // The deadline moves by a fixed step from the last one, so small delays do not add up:
            // at 50 fps, waking 3 ms late leaves 17 ms until the next.
            nextFrame +=
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            const auto t = Clock::now();
            if (nextFrame < t - std::chrono::milliseconds(100))
                nextFrame = t;  // fell behind: do not race to catch up
            std::this_thread::sleep_until(nextFrame);
        }
    }
    // Every break out of the loop passes here. The size and position are the windowed ones even
    // when the run ends in full screen.
    if (options.placementAtExit) {
        WindowPlacement p = windowed;
        p.fullscreen = window.IsFullscreen();
        options.placementAtExit(p);
    }
    return exitCode;
}

// Goes through SDL's queue, so the frame in progress finishes first and a sleeping loop wakes to
// handle it.
void RequestQuit() {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

}  // namespace engine
