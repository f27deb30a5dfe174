/*
 * Fits an image into a window by the smaller of the two axis ratios and maps window points back
 * through the same rectangle.
 */
#include "engine/platform/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox FitLetterbox(glm::ivec2 window, glm::ivec2 image) {
    Letterbox lb;
    // Sizes are at least 1, which keeps the divisions defined.
    lb.image = glm::max(image, glm::ivec2(1));
    window = glm::max(window, glm::ivec2(1));
    const double scale =
        std::min(static_cast<double>(window.x) / lb.image.x, static_cast<double>(window.y) / lb.image.y);
    lb.size = glm::ivec2(std::max(1, static_cast<int>(std::lround(lb.image.x * scale))),
                         std::max(1, static_cast<int>(std::lround(lb.image.y * scale))));
    lb.size = glm::min(lb.size, window);
    // A 720x1560 image in a 1920x1080 window scales by 0.692 to 498x1080, at offset (711, 0).
    lb.offset = (window - lb.size) / 2;
    return lb;
}

glm::vec2 Letterbox::WindowToScreen(glm::vec2 p, int windowHeight) const {
    const glm::vec2 fromBottom(p.x, static_cast<float>(windowHeight) - p.y);
    return (fromBottom - glm::vec2(offset)) * (glm::vec2(image) / glm::vec2(size));
}

}  // namespace engine
