// When the renderer hands its queued draws to the rasteriser (a flush). A software rasteriser, what a
// machine without a GPU draws with, shades only what it has been handed, and every hand-over ends with its
// threads waiting for one another: hand over too rarely and they sit idle while this thread queues draws,
// too often and they spend the frame waiting. A GPU's driver takes the flushes in its stride, so this is
// the one place the trade-off is tuned.
#pragma once

namespace engine {

class RasteriserHandOver {
public:
    // After the clear: its threads clear the target while this one lists the frame's draws.
    void AfterClear();
    // A new frame whose screen covers this many pixels.
    void BeginFrame(float screenPixels);
    // After each mesh draw, with about the screen area it covers: the frame's first draw is handed over at
    // once, so that the rasteriser's threads start while this one queues the rest, then about a screen's
    // worth of pixels at a time.
    void AfterDraw(float pixels);

private:
    float screenPixels_ = 0.0f;
    float queuedPixels_ = 0.0f;  // what the draws queued since the last hand-over cover
    bool handedAny_ = false;
};

}  // namespace engine
