/*
 * Reads a canvas's settings, lists it with the scene's UISystem while it is enabled, and derives
 * the widgets' scale from the screen's pixel size.
 */
#include "engine/ui/Canvas.h"

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/render/JsonMath.h"
#include "engine/ui/UISystem.h"

namespace engine {

void Canvas::Load(const nlohmann::json& p) {
    referenceWidth = ReadOr(p, "referenceWidth", referenceWidth, ReadFloat);
    // ScaleFactor divides by this width, so zero or less falls back to the default.
    if (referenceWidth <= 0.0f) referenceWidth = 720.0f;
    sortingOrder = ReadOr(p, "sortingOrder", 0, ReadInt);
}

void Canvas::Awake() {
    GetScene().Service<UISystem>();
}

void Canvas::OnEnable() {
    GetScene().Service<UISystem>().AddCanvas(*this);
}

void Canvas::OnDisable() {
    if (UISystem* ui = GetScene().FindService<UISystem>()) ui->RemoveCanvas(*this);
}

const Screen& Canvas::GetScreen() const {
    if (screen_ == nullptr) screen_ = &GetScene().Service<Screen>();
    return *screen_;
}

glm::vec2 Canvas::ScreenSize() const {
    const Screen& s = GetScreen();
    return {static_cast<float>(s.Width()), static_cast<float>(s.Height())};
}

float Canvas::ScaleFactor() const {
    // Width alone decides: 1080 px over a reference of 720 gives 1.5.
    return ScreenSize().x / referenceWidth;
}

}  // namespace engine
