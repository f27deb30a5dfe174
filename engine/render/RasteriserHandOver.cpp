/*
 * Adds up the pixels drawn since the last flush and flushes GL once they reach the screen's count,
 * or at a frame's first draw.
 */
#include "engine/render/RasteriserHandOver.h"

#include "engine/render/GL.h"

namespace engine {

void RasteriserHandOver::AfterClear() {
    glFlush();
}

void RasteriserHandOver::BeginFrame(float screenPixels) {
    screenPixels_ = screenPixels;
    queuedPixels_ = 0.0f;
    handedAny_ = false;
}

void RasteriserHandOver::AfterDraw(float pixels) {
    queuedPixels_ += pixels;
    // With a 100-pixel screen, draws of 10, 60 and 50 flush after the first and the third.
    if (handedAny_ && queuedPixels_ < screenPixels_) return;
    glFlush();
    queuedPixels_ = 0.0f;
    handedAny_ = true;
}

}  // namespace engine
