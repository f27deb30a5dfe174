// A picture on the UI: a sprite (or plain colour) stretched over the widget's rectangle, tinted by colour.
#pragma once

#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
public:
    // {"sprite":"Canvas/levelNext", "color":[r,g,b,a], "raycastTarget":true, "preserveAspect":false}
    void Load(const nlohmann::json& props) override;

    std::shared_ptr<const Sprite> GetSprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<const Sprite> s) { sprite_ = std::move(s); }
    // Fits the sprite inside the rectangle at its own aspect ratio instead of stretching it.
    bool preserveAspect = false;

    void Draw(UIBatch& batch) override;

private:
    std::shared_ptr<const Sprite> sprite_;
};

// Narrows a quad of `texture` to the part that can show, so its transparent margins are not shaded:
// positions and texture coordinates move together, and every pixel the quad showed before still shows
// the same. False when nothing of it can show. A texture whose pixels have not been decoded yet is left
// whole.
bool TrimToVisible(const Texture& texture, glm::vec2& lo, glm::vec2& hi, glm::vec2& uvLo, glm::vec2& uvHi);

}  // namespace engine
