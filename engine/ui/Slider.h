// A bar between a minimum and a maximum whose fill (the child "Fill Area/Fill") shows the value.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {

class RectTransform;

class Slider : public Component {
public:
    // {"minValue":0, "maxValue":1, "value":0, "wholeNumbers":false, "fill":"Fill Area/Fill"}
    void Load(const nlohmann::json& props) override;
    void Awake() override;

    float MinValue() const { return min_; }
    float MaxValue() const { return max_; }
    float Value() const { return value_; }
    // Values are clamped into [min, max]; a range that turns round swaps nothing and clamps to min.
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetValue(float v);
    // Where the value lies in the range, 0 to 1 (0 for an empty range).
    float NormalizedValue() const;
    void SetNormalizedValue(float t);
    bool wholeNumbers = false;

    void SetFillRect(RectTransform* fill);

private:
    void UpdateVisuals();
    float min_ = 0.0f, max_ = 1.0f, value_ = 0.0f;
    std::string fillPath_ = "Fill Area/Fill";
    Ref<RectTransform> fill_;
};

}  // namespace engine
