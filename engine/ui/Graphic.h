// The base of drawn widgets (images and texts): a colour with alpha, and whether it catches the pointer.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace engine {

class UIBatch;
class RectTransform;

class Graphic : public Component {
public:
    glm::vec4 Color() const { return color_; }
    void SetColor(const glm::vec4& c) { color_ = c; }
    float Alpha() const { return color_.a; }
    void SetAlpha(float a) { color_.a = a; }
    // Whether pointer presses on it reach it (and the button it belongs to) rather than what is below.
    bool raycastTarget = true;
    // A multiplier a button applies for its pressed and disabled looks; the colour itself stays as set.
    glm::vec4 tint{1.0f};

    RectTransform* Rect() const;
    virtual void Draw(UIBatch& batch) = 0;

protected:
    void LoadGraphic(const nlohmann::json& props);
    glm::vec4 color_{1.0f};
};

}  // namespace engine
