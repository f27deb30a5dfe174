/*
 * Brings up SDL video, a window and its GL context in that order, and takes them down in reverse.
 * The constructor decides first between a real display and the offscreen driver, because the
 * driver hint must be in place before video starts and the GL attributes before the window is
 * created. Once the context is current, the render side is notified and told whether it is ES. The
 * remaining methods act on the one window handle held for the object's lifetime.
 */
#include "engine/platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>

#include "engine/platform/MemoryPolicy.h"
#include "engine/render/GL.h"

namespace engine {

// An explicit offscreen driver wins even where a display exists. Otherwise it is enough that
// either variable is set; its content is not examined.
bool DisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && std::strcmp(driver, "offscreen") == 0) return false;
    return std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

Window::Window(const WindowOptions& o) {
    KeepFreedMemoryForReuse();  // a window's frames free and take back the same memory every frame
    offscreen_ = o.offscreen || !DisplayAvailable();
    // With no display SDL would try Wayland and X11 first and print noise: go straight to offscreen EGL.
    if (offscreen_) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        throw PlatformError(std::string("cannot start the video system: ") + SDL_GetError());
    // Attributes are global to SDL, so values left from an earlier window are cleared before the
    // new ones are set.
    SDL_GL_ResetAttributes();
    if (o.es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    } else {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // frames are drawn into a render target with its own depth and only copied here: the window needs none
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= (o.visible && !offscreen_) ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                               o.height, flags);
    if (window_ == nullptr) {
        // The message is copied before the cleanup, since later SDL calls may replace it. The
        // cleanup is done by hand because a constructor that throws does not run its own
        // destructor.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw PlatformError("cannot open a window: " + why);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (context_ == nullptr) {
        const std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw PlatformError(std::string("cannot create a ") + (o.es ? "GLES 3.0" : "GL 3.3 core") +
                            " context: " + why);
    }
    SDL_GL_MakeCurrent(window_, context_);
    NotifyGlContextCreated();
    SetGlContextIsEs(o.es);
    // glGetString needs a current context and may return null, in which case the version stays
    // empty.
    if (const auto* v = reinterpret_cast<const char*>(glGetString(GL_VERSION))) glVersion_ = v;
}

Window::~Window() {
    // The notification goes out while the context still exists, before anything it owned is gone.
    NotifyGlContextDestroyed();
    if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    // Falls back to the window's size in points when SDL reports no usable drawable size.
    if (w <= 0 || h <= 0) SDL_GetWindowSize(window_, &w, &h);
    return {w, h};
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

bool Window::SetVSync(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void Window::SetFullscreen(bool on) {
    if (on == fullscreen_) return;
    // The flag changes only when SDL accepts the switch, so after a refusal IsFullscreen still
    // tells the earlier state and a toggle tries again.
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen_ = on;
}

uint32_t Window::Id() const {
    return SDL_GetWindowID(window_);
}

}  // namespace engine
