// Shows a frame drawn into a render target: copies it to the window, letterboxed, and swaps.
#pragma once

#include "engine/platform/Letterbox.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderTarget.h"

namespace engine {

// Black bars where the image does not reach the window's drawable area.
void PresentFrame(const RenderTarget& target, Window& window, const Letterbox& lb);

}  // namespace engine
