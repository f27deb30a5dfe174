// The root of a screen-space UI: covers the screen and scales its widgets from a 720 px wide reference.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Screen.h"

namespace engine {

class Canvas : public Component {
public:
    // {"referenceWidth":720, "sortingOrder":0}
    void Load(const nlohmann::json& props) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Widgets are laid out in reference pixels; the screen shows them scaled by Width / referenceWidth.
    float referenceWidth = 720.0f;
    // Canvases draw in increasing order, above the 3D scene.
    int sortingOrder = 0;

    float ScaleFactor() const;
    glm::vec2 ScreenSize() const;
    // The canvas's size in reference pixels.
    glm::vec2 ReferenceSize() const { return ScreenSize() / ScaleFactor(); }
    // The canvas's rectangle on the screen, in screen pixels.
    PixelRect PixelRectangle() const {
        const glm::vec2 s = ScreenSize();
        return {0, 0, s.x, s.y};
    }

private:
    // The scene's screen service, found once: services outlive every object of their scene.
    const Screen& GetScreen() const;
    mutable const Screen* screen_ = nullptr;
};

}  // namespace engine
