/*
 * Draws a widget as a single quad in its rectangle, coloured by its own colour times the tint.
 * Without a sprite texture the quad goes out with a null texture and the full UV range.
 */
#include "engine/ui/Image.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBatch.h"

namespace engine {

void Image::Load(const nlohmann::json& p) {
    LoadGraphic(p);
    if (!p.is_object()) return;
    // A null sprite counts as absent, while another type that is not a string throws.
    if (auto it = p.find("sprite"); it != p.end() && !it->is_null()) {
        if (!it->is_string()) throw std::invalid_argument("Image \"sprite\" must be a resource path");
        sprite_ = Resources::Load<Sprite>(it->get<std::string>());
    }
    if (auto it = p.find("preserveAspect"); it != p.end() && it->is_boolean())
        preserveAspect = it->get<bool>();
}

void Image::Draw(UIBatch& batch) {
    RectTransform* rt = Rect();
    if (rt == nullptr) return;
    const glm::vec4 c = color_ * tint;
    if (c.a <= 0.0f) return;
    UIRect r = rt->Rect();
    glm::vec4 uv(0, 0, 1, 1);
    const Texture* tex = nullptr;
    if (sprite_ && sprite_->texture) {
        tex = sprite_->texture.get();
        uv = sprite_->uvRect;
        if (preserveAspect) {
            const glm::vec2 s = sprite_->Size();
            if (s.x > 0 && s.y > 0) {
                // The smaller ratio fits both sides: a 50 x 50 sprite in 200 x 100 gets k = 2,
                // becomes 100 x 100 and moves right by 50.
                const float k = std::min(r.size.x / s.x, r.size.y / s.y);
                const glm::vec2 fit = s * k;
                r.min += (r.size - fit) * 0.5f;
                r.size = fit;
            }
        }
    }
    // uvRect holds a corner and an extent, so the far corner is their sum.
    batch.Quad(rt->GetTransform().LocalToWorld(), r.min, r.Max(), glm::vec2(uv.x, uv.y),
               glm::vec2(uv.x + uv.z, uv.y + uv.w), c, tex);
}

}  // namespace engine
