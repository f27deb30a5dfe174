// The least a program must do to show the game's first frame: open the offscreen window and GL context the
// game opens, clear a 720 × 1560 frame and write it as a PNG. The startup benchmark runs it beside the game.
// Usage: bare_window FILE.png
#include <cstdio>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/GL.h"
#include "engine/render/RenderTarget.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bare_window FILE.png\n");
        return 2;
    }
    constexpr int kW = 720, kH = 1560;
    engine::WindowOptions wo;
    wo.offscreen = true;
    wo.width = kW / 2;  // the game's window before it learns the display's size
    wo.height = kH / 2;
    engine::Window window(wo);
    engine::RenderTarget target(kW, kH);
    target.Bind();
    glClearColor(0.97f, 0.84f, 0.94f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    std::string error;
    if (!engine::WritePng(argv[1], kW, kH, target.ReadPixels(), &error)) {
        std::fprintf(stderr, "bare_window: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
