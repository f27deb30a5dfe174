/*
 * Keeps a button's interactable and pressed flags and turns them into one tint on a target
 * graphic. SetInteractable and SetPressed change a flag and then call ApplyLook, which works the
 * tint out again from both. Load only stores values, so they show once Awake has found the target
 * and applied the look.
 */
#include "engine/ui/Button.h"

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"
#include "engine/render/JsonMath.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Button::Load(const nlohmann::json& p) {
    pressedColor = ReadOr(p, "pressedColor", pressedColor, ReadColor);
    disabledColor = ReadOr(p, "disabledColor", disabledColor, ReadColor);
    if (p.is_object())
        if (auto it = p.find("interactable"); it != p.end() && it->is_boolean())
            interactable_ = it->get<bool>();
}

void Button::Awake() {
    if (!target_) target_ = GetObject().GetComponent<Graphic>();
    ApplyLook();
}

void Button::SetInteractable(bool on) {
    interactable_ = on;
    // Without this, enabling the button again would bring back an old pressed look.
    if (!on) pressed_ = false;
    ApplyLook();
}

void Button::SetPressed(bool pressed) {
    pressed_ = pressed && interactable_;
    ApplyLook();
}

void Button::ApplyLook() {
    if (Graphic* g = target_.Get())
        g->tint = !interactable_ ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Button::Click() {
    if (!interactable_ || !IsActiveAndEnabled()) return;
    // a copy: a listener may change the list while it runs
    const auto listeners = listeners_;
    for (const auto& fn : listeners) fn();
}

}  // namespace engine
