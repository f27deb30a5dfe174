// Fitting the game's image into a window of another shape: the largest centred rectangle of the image's
// aspect ratio, and the mapping of window points into game-screen pixels.
#pragma once

#include <glm/glm.hpp>

namespace engine {

struct Letterbox {
    glm::ivec2 offset{0};  // of the image's lower-left corner in the window, in pixels from the bottom left
    glm::ivec2 size{0};    // of the image in the window, in pixels
    glm::ivec2 image{0};   // the image's own size (the render size)

    // A window pixel (origin top left, as windows report the pointer) to game-screen pixels (origin bottom
    // left); points on the bars map outside the screen.
    glm::vec2 WindowToScreen(glm::vec2 windowPixel, int windowHeight) const;
};

Letterbox FitLetterbox(glm::ivec2 window, glm::ivec2 image);

}  // namespace engine
