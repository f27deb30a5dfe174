/*
 * Keeps a value within a range and shows it by moving the right anchor of a fill rectangle. Load
 * only stores the settings; Awake finds the fill and then applies rounding and limits. Later
 * changes to the value or its limits go through SetValue, which corrects the value before
 * UpdateVisuals passes it on.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/JsonMath.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Slider::Load(const nlohmann::json& p) {
    min_ = ReadOr(p, "minValue", min_, ReadFloat);
    max_ = ReadOr(p, "maxValue", max_, ReadFloat);
    value_ = ReadOr(p, "value", value_, ReadFloat);
    if (p.is_object()) {
        if (auto it = p.find("wholeNumbers"); it != p.end() && it->is_boolean())
            wholeNumbers = it->get<bool>();
        if (auto it = p.find("fill"); it != p.end()) {
            if (!it->is_string()) throw std::invalid_argument("Slider \"fill\" must be a child path");
            fillPath_ = it->get<std::string>();
        }
    }
}

void Slider::Awake() {
    // A fill set before Awake is kept and the path is not searched.
    if (!fill_) {
        // follow the path one name at a time ("Fill Area/Fill")
        Transform* t = &GetTransform();
        size_t start = 0;
        // A name that is not found ends the walk with null; the slider then keeps its value but
        // moves no bar.
        while (t != nullptr && start <= fillPath_.size()) {
            const size_t slash = fillPath_.find('/', start);
            const std::string name =
                fillPath_.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            t = t->Find(name);
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        if (t != nullptr) fill_ = t->GetObject().GetComponent<RectTransform>();
    }
    SetValue(value_);
}

void Slider::SetMinValue(float v) {
    min_ = v;
    SetValue(value_);
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    SetValue(value_);
}

void Slider::SetValue(float v) {
    // NaN would slip through the clamp, whose comparisons are all false for it.
    if (std::isnan(v)) v = min_;
    if (wholeNumbers) v = std::round(v);
    // std::clamp needs its lower limit not to exceed the upper, so a reversed range is caught
    // first.
    value_ = max_ >= min_ ? std::clamp(v, min_, max_) : min_;
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f;
}

void Slider::SetNormalizedValue(float t) {
    SetValue(min_ + (max_ - min_) * t);
}

void Slider::SetFillRect(RectTransform* fill) {
    fill_ = fill;
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    RectTransform* f = fill_.Get();
    if (f == nullptr) return;
    // the bar is set every physics step: only anchors that really move are written
    if (f->AnchorMin().x != 0.0f) f->SetAnchorMin({0.0f, f->AnchorMin().y});
    // A value of 20 in a range of 0 to 50 puts the right anchor at 0.4; the vertical anchor is
    // kept.
    if (const float x = NormalizedValue(); f->AnchorMax().x != x) f->SetAnchorMax({x, f->AnchorMax().y});
}

}  // namespace engine
