// Tweens of a mesh renderer's material colours, owned by the renderer so they end with it.
#pragma once

#include <glm/glm.hpp>
#include <string_view>

#include "engine/tween/Tween.h"

namespace engine {

class MeshRenderer;

// Tweens colour `property` of the renderer's own instance of material slot `index` to `to` over `duration`
// seconds; the shared material, and every other renderer using it, keep their colour. The start colour is
// read when the tween starts. The tween ends silently when the renderer is destroyed. Throws
// std::out_of_range when the renderer has no slot `index`.
Tween TweenMaterialColor(MeshRenderer& renderer, int index, std::string_view property, glm::vec4 to,
                         float duration);

}  // namespace engine
