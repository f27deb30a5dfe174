#include "engine/render/MaterialTweens.h"

#include <stdexcept>
#include <string>

#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"

namespace engine {

Tween TweenMaterialColor(MeshRenderer& renderer, int index, std::string_view property, glm::vec4 to,
                         float duration) {
    if (index < 0 || static_cast<size_t>(index) >= renderer.MaterialCount())
        throw std::out_of_range("MeshRenderer has no material slot " + std::to_string(index));
    const size_t slot = static_cast<size_t>(index);
    MeshRenderer* r = &renderer;
    // through the renderer at every step rather than a kept pointer: the slot may be given a new shared
    // material meanwhile, and then the tween colours the new one's instance
    return TweenColor(
        renderer.GetScene(), renderer,
        [r, slot, name = std::string(property)] { return r->GetMaterial(slot).GetColor(name); },
        [r, slot, name = std::string(property)](const glm::vec4& c) {
            r->GetMaterial(slot).SetColor(name, c);
        },
        to, duration);
}

}  // namespace engine
