/*
 * Loads an image's sprite and draws it as a single quad, plainly coloured when there is no
 * texture. Draw works in the widget's own space: it fits the rectangle to the sprite if asked,
 * lets TrimToVisible cut away transparent margins, and leaves the move to the screen to the matrix
 * given to the batch.
 */
#include "engine/ui/Image.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "engine/assets/Resources.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBatch.h"

namespace engine {

void Image::Load(const nlohmann::json& p) {
    LoadGraphic(p);
    if (!p.is_object()) return;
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
                // The smaller ratio makes both sides fit: a 100x50 sprite in a 200x200 rectangle
                // gets k = 2, so 200x100, centred with 50 free above and below.
                const float k = std::min(r.size.x / s.x, r.size.y / s.y);
                const glm::vec2 fit = s * k;
                r.min += (r.size - fit) * 0.5f;
                r.size = fit;
            }
        }
    }
    // uvRect holds a corner in xy and a size in zw, hence the sums.
    glm::vec2 lo = r.min, hi = r.Max(), uvLo(uv.x, uv.y), uvHi(uv.x + uv.z, uv.y + uv.w);
    if (tex != nullptr && !TrimToVisible(*tex, lo, hi, uvLo, uvHi)) return;
    batch.Quad(rt->GetTransform().LocalToWorld(), lo, hi, uvLo, uvHi, c, tex);
}

bool TrimToVisible(const Texture& texture, glm::vec2& lo, glm::vec2& hi, glm::vec2& uvLo, glm::vec2& uvHi) {
    const std::optional<glm::ivec4> visible = texture.VisibleTexels();
    const glm::vec2 uvSpan = uvHi - uvLo;
    // Leaving empty or reversed UV spans whole also keeps the division below away from zero.
    if (!visible || uvSpan.x <= 0.0f || uvSpan.y <= 0.0f) return true;
    if (visible->x == visible->z) return false;
    // filtering blends a texel into the pixels up to half a texel beyond it: keep a whole one
    const glm::vec2 texels(texture.Width(), texture.Height());
    // Clamping to uvLo and uvHi keeps the quad within its own part of the texture. If texels 20 to
    // 80 of 100 are visible, a full UV span narrows to 0.19 to 0.81, and a quad from 0 to 200 to
    // 38 to 162.
    const glm::vec2 keepLo = glm::max(uvLo, (glm::vec2(visible->x, visible->y) - 1.0f) / texels);
    const glm::vec2 keepHi = glm::min(uvHi, (glm::vec2(visible->z, visible->w) + 1.0f) / texels);
    if (keepLo.x >= keepHi.x || keepLo.y >= keepHi.y) return false;
    const glm::vec2 perUv = (hi - lo) / uvSpan;
    // Both corners are measured from the old lo, so they are computed before any argument is
    // overwritten.
    const glm::vec2 newLo = lo + (keepLo - uvLo) * perUv, newHi = lo + (keepHi - uvLo) * perUv;
    lo = newLo, hi = newHi, uvLo = keepLo, uvHi = keepHi;
    return true;
}

}  // namespace engine
