// The display as the game sees it: the render size, safe area, orientation, frame rate and vsync settings.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Scene.h"

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// A rectangle in screen pixels, origin at the bottom left.
struct PixelRect {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
    bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

// A scene service of the core module, below everything that uses it: render and UI read it, the window
// follows it, and a headless run, which has no window, keeps one just the same.
class Screen : public SceneService {
public:
    // A phone-shaped portrait target until the game asks for its own.
    static constexpr int kDefaultWidth = 720;
    static constexpr int kDefaultHeight = 1560;

    explicit Screen(Scene& /*scene*/) {}

    // The size of the image the game renders, in pixels; the window scales it to fit.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Sizes below one pixel are raised to one; the window letterboxes whatever aspect results.
    void SetResolution(int width, int height, bool fullScreen = false, int preferredRefreshRate = 0);
    bool FullScreen() const { return fullScreen_; }
    void SetFullScreen(bool on) {
        fullScreen_ = on;
        ++changeCount_;
    }
    int PreferredRefreshRate() const { return refreshRate_; }
    // Bumped on every change of size or full-screen mode, so the window knows to follow.
    int ChangeCount() const { return changeCount_; }

    ScreenOrientation Orientation() const {
        return height_ >= width_ ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft;
    }

    // The part of the screen not hidden by notches, rounded corners or system bars. A desktop shows the
    // whole image, unless a phone's notch and home bar are simulated.
    PixelRect SafeArea() const;
    // Insets in pixels of the render size: a notch at the top, a home bar at the bottom. Zero for none.
    void SimulateNotch(float topInset, float bottomInset);
    // The insets of a common notched phone at a 720 px wide image.
    void SimulateTypicalNotch() { SimulateNotch(88.0f, 68.0f); }

    // Frames per second the frame pacing aims at; -1 for as fast as possible.
    int TargetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    // 0 = off, 1 = wait for every vertical blank.
    int VSyncCount() const { return vsyncCount_; }
    void SetVSyncCount(int count) { vsyncCount_ = count < 0 ? 0 : count; }

    // Desktop builds are never a mobile platform.
    bool IsMobilePlatform() const { return false; }

    // Whether the window has the keyboard and pointer; a headless run always does.
    bool HasFocus() const { return focused_; }
    void SetFocus(bool focused) { focused_ = focused; }

private:
    int width_ = kDefaultWidth;
    int height_ = kDefaultHeight;
    bool fullScreen_ = false;
    int refreshRate_ = 0;
    int changeCount_ = 0;
    float notchTop_ = 0.0f;
    float homeBar_ = 0.0f;
    int targetFrameRate_ = -1;
    int vsyncCount_ = 1;
    bool focused_ = true;
};

}  // namespace engine
