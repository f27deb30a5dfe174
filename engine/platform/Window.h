// An SDL window with a GL 3.3 core (or GLES 3.0) context; with no display it is an offscreen surface.
#pragma once

#include <glm/glm.hpp>
#include <stdexcept>
#include <string>

struct SDL_Window;

namespace engine {

class PlatformError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WindowOptions {
    std::string title = "Game";
    int width = 360;  // client size in screen points; portrait by default
    int height = 780;
    bool visible = true;
    bool resizable = true;
    bool es = false;  // ask for OpenGL ES 3.0 instead of GL 3.3 core
    // Forces SDL's offscreen video driver: no display needed (tests, screenshots on a server).
    bool offscreen = false;
};

class Window {
public:
    // Opens the window and makes its context current; throws PlatformError with SDL's reason.
    explicit Window(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The size of the drawable surface in pixels (larger than the client size on high-density screens).
    glm::ivec2 DrawableSize() const;
    void Swap();
    // 0 = off, 1 = on, -1 = adaptive where supported. Returns false when the driver refuses.
    bool SetVSync(int interval);
    void SetFullscreen(bool on);
    bool IsFullscreen() const { return fullscreen_; }
    void ToggleFullscreen() { SetFullscreen(!fullscreen_); }
    SDL_Window* Handle() const { return window_; }
    uint32_t Id() const;
    bool IsOffscreen() const { return offscreen_; }
    const std::string& GlVersion() const { return glVersion_; }

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool fullscreen_ = false;
    bool offscreen_ = false;
    std::string glVersion_;
};

// True when SDL can open a real window here (a display is set and the driver is not the offscreen one).
bool DisplayAvailable();

}  // namespace engine
