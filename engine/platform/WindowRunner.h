// The desktop frame loop: opens the window (or an offscreen surface when there is no display), feeds
// events to the input service, runs the scene's frames, renders and presents them letterboxed, paces the
// frames, and takes the screenshot the command line asks for.
//
// An app uses it like this:
//
//     engine::RunOptions options = engine::ParseRunOptions(argc, argv);  // unknown flags are left alone
//     engine::RegisterRenderComponents();  // before the scene file is loaded
//     engine::RegisterUIComponents();
//     ... load the scene ...
//     return engine::RunWindow(scene, options);  // returns when the player closes the window
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RunOptions {
    std::string title = "Game";
    // --screenshot FILE --at SECONDS: a PNG of the frame shown when the game time first reaches SECONDS.
    std::string screenshotFile;
    double screenshotAt = 0.0;
    // --exit-after-screenshot: return right after writing it.
    bool exitAfterScreenshot = false;
    // --show-fps: frames per second in the title bar and on stdout, once a second.
    bool showFps = false;
    // --simulate-notch: a phone's notch and home bar shrink the safe area.
    bool simulateNotch = false;
    // --fullscreen: start full screen (F11 and Alt+Enter still toggle it).
    bool fullscreen = false;
    // --offscreen: no window even when a display exists (a screenshot on a desktop, a benchmark).
    bool offscreen = false;
    // --frames N: return after N frames (0 = run until closed).
    long maxFrames = 0;
    // Called after each rendered frame with its index; returning false ends the run.
    std::function<bool(long frame)> afterFrame;
};

// Reads the flags above from a command line; throws OptionError for a flag missing its value or a
// value that is not a number. Other arguments are ignored, so the app may have flags of its own.
RunOptions ParseRunOptions(int argc, const char* const* argv);

// Runs until the window closes, the frame limit or the screenshot exit; returns the process exit code
// (0, or 1 when the screenshot could not be written, with the reason on stderr).
int RunWindow(Scene& scene, const RunOptions& options);

}  // namespace engine
