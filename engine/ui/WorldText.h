// A line of text standing in the 3D scene (a name over a character's head), read from its -z side.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Font.h"

namespace engine {

// The text lies in the object's x-y plane, centred on its origin, running along its +x axis: seen from
// the side its forward axis points away from, it reads left to right. Drawn after the scene, under the
// screen's UI, hidden by whatever stands in front of it.
class WorldText : public Component {
public:
    // {"text":"…", "font":"Fonts/…", "height":0.5, "color":[…], "outlineColor":[…], "outlineWidth":0.08}
    void Load(const nlohmann::json& props) override;
    void Awake() override;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    const Font* GetFont() const { return font_.get(); }

    float height = 0.5f;  // line height in world units
    glm::vec4 color{1, 1, 1, 1};
    glm::vec4 outlineColor{0, 0, 0, 0.85f};
    float outlineWidth = 0.08f;  // a fraction of the height; 0 for none

private:
    std::string text_;
    std::shared_ptr<const Font> font_;
};

// Adds the overlay that draws every WorldText; RegisterUIComponents calls it before the UI's own.
void AddWorldTextOverlay();

}  // namespace engine
