/*
 * Finds a widget's rectangle on its own object and reads the properties that drawn widgets share;
 * a raycastTarget that is missing or not a boolean leaves the current value.
 */
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/render/JsonMath.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::Rect() const {
    return GetObject().GetComponent<RectTransform>();
}

void Graphic::LoadGraphic(const nlohmann::json& p) {
    color_ = ReadOr(p, "color", color_, ReadColor);
    if (p.is_object())
        if (auto it = p.find("raycastTarget"); it != p.end() && it->is_boolean())
            raycastTarget = it->get<bool>();
}

}  // namespace engine
