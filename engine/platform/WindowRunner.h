// The desktop frame loop: opens the window (or an offscreen surface when there is no display), feeds
// events to the input service, runs the scene's frames, renders and presents them letterboxed, paces the
// frames, and takes the screenshot the command line asks for.
//
// An app uses it like this:
//
//     engine::RunOptions options;  // filled from the app's own command line
//     engine::RegisterRenderComponents();  // before the scene file is loaded
//     engine::RegisterUIComponents();
//     ... load the scene ...
//     return engine::RunWindow(scene, options);  // returns when the player closes the window
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Key.h"

namespace engine {

class Window;

// Where a window sits on the desktop and how big it is, in screen points; the size is the one it has when
// not full screen.
struct WindowPlacement {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
};

// An RGBA image, top row first.
struct WindowIcon {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

struct RunOptions {
    std::string title = "Game";
    // When set, a PNG of the frame shown when the game time first reaches screenshotAt seconds.
    std::string screenshotFile;
    double screenshotAt = 0.0;
    // Return right after writing the screenshot.
    bool exitAfterScreenshot = false;
    // Frames per second in the title bar and on stdout, once a second.
    bool showFps = false;
    // A phone's notch and home bar shrink the safe area.
    bool simulateNotch = false;
    // Start full screen (F11 and Alt+Enter still toggle it).
    bool fullscreen = false;
    // No window even when a display exists (a screenshot on a desktop, a benchmark).
    bool offscreen = false;
    // Return after this many frames (0 = run until closed).
    long maxFrames = 0;
    // Called after each rendered frame with its index; returning false ends the run.
    std::function<bool(long frame)> afterFrame;

    // Read every frame when set, so a key can turn the frame-rate display on and off; else showFps holds.
    std::function<bool()> showFpsNow;
    // The window's place from an earlier run, brought back onto a display that exists; else the window is
    // centred at a size that fits the display.
    std::optional<WindowPlacement> placement;
    // Told the window's place when the run ends.
    std::function<void(const WindowPlacement&)> placementAtExit;
    // The smallest window, in screen points (0 for none).
    glm::ivec2 minimumSize{0, 0};
    std::optional<WindowIcon> icon;

    // Told every key press before the scene hears it; returning true keeps the press (and its release)
    // from the scene.
    std::function<bool(Key key)> onKeyDown;
    // Told when the window loses the keyboard or is minimised.
    std::function<void()> onDeactivated;
    // A second scene over the game's (a pause menu). While holdScene() is true the game's scene is not
    // advanced at all: its last frame stays on screen under the overlay's UI, input goes to the overlay,
    // and the loop sleeps until an event comes. The game's clock, frame count and input never see it.
    Scene* overlay = nullptr;
    std::function<bool()> holdScene;
    // Called at the start of every turn of the loop, before events are read (scripted runs push events here).
    std::function<void(long turn)> beforeEvents;
};

// Runs until the window closes, the frame limit or the screenshot exit; returns the process exit code
// (0, or 1 when the screenshot could not be written, with the reason on stderr).
int RunWindow(Scene& scene, const RunOptions& options);

// The window of a run, made before its scene is ready: making the GL context is most of a launch, and the
// scene can load on another thread meanwhile. It stays hidden, its context current on this thread, until
// RunWindow shows it at the size and place the loaded scene and the options ask for. `renderSize` is the
// scene's screen size as it is before loading; of the options only the title and offscreen are read.
// Throws PlatformError as Window does.
std::unique_ptr<Window> OpenRunWindow(const RunOptions& options, glm::ivec2 renderSize);
// RunWindow in a window OpenRunWindow made for this scene.
int RunWindow(Scene& scene, const RunOptions& options, std::unique_ptr<Window> window);

// Asks the running window loop to end after this turn, as closing the window would.
void RequestQuit();

}  // namespace engine
