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

}  // namespace engine
