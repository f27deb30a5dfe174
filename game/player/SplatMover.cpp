/*
 * Slides its parent object along x to -2 at constant speed over 1.494 seconds, then destroys that
 * parent; without a parent it does nothing.
 */
#include "game/player/SplatMover.h"

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/tween/Tweens.h"

void SplatMover::Load(const nlohmann::json& props) {
    // A missing or non-boolean value leaves the enabled state as it was.
    if (auto it = props.find("enabled"); it != props.end() && it->is_boolean()) SetEnabled(it->get<bool>());
}

void SplatMover::Start() {
    engine::Transform* splat = GetTransform().Parent();
    if (splat == nullptr) return;
    engine::ObjectRef splatObject(&splat->GetObject());
    engine::TweenMoveX(*splat, EndX, SlideDuration)
        .SetEase(engine::Ease::Linear)
        .OnComplete(splatObject, [splatObject] {
            if (engine::Object* o = splatObject.Get()) o->GetScene().Destroy(o);
        });
}
