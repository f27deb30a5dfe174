/*
 * Bounds the render size and the notch insets as they are set, so that the safe area worked out
 * from them stays within the image.
 */
#include "engine/core/Screen.h"

namespace engine {

void Screen::SetResolution(int width, int height, bool fullScreen, int preferredRefreshRate) {
    width_ = width < 1 ? 1 : width;
    height_ = height < 1 ? 1 : height;
    fullScreen_ = fullScreen;
    refreshRate_ = preferredRefreshRate;
    ++changeCount_;
}

PixelRect Screen::SafeArea() const {
    const float top = notchTop_ > height_ ? static_cast<float>(height_) : notchTop_;
    float bottom = homeBar_;
    // The top inset wins: at height 100, insets of 80 and 40 give a bottom of 20 and an area of
    // height 0.
    if (top + bottom > height_) bottom = height_ - top;
    return {0.0f, bottom, static_cast<float>(width_), height_ - top - bottom};
}

void Screen::SimulateNotch(float topInset, float bottomInset) {
    notchTop_ = topInset < 0 ? 0 : topInset;
    homeBar_ = bottomInset < 0 ? 0 : bottomInset;
}

}  // namespace engine
