// Gives a level its colour theme once, when it is created: the fog, the sky's two colours and four colours
// on every platform and tower, set by hand or derived from one mood colour.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Entities {

// How a colour is derived from the mood colour's hue, saturation and value.
enum class ColorizeType : int { Shade = 0, Complementary = 1, Saturation = 2, FogConvert = 3 };

class LevelMood : public engine::Component {
public:
    // Reads the level's configured values: every field below by its own name, colours as [r, g, b(, a)].
    void Load(const nlohmann::json& props) override;
    void Awake() override;

    // Set Main Mood
    glm::vec4 moodMain{0, 0, 0, 1};
    // Ignore Colors Under: derive every colour below from moodMain
    bool autoColorize = true;
    // Ambient Settings
    bool fogActive = true;
    float fogDistanceEnd = 400.0f;
    float fogDistanceStart = 75.0f;
    glm::vec4 fogColor{0, 0, 0, 1};
    // SkyBox Gradient
    glm::vec4 skyTopColor{0, 0, 0, 1};
    glm::vec4 skyBottomColor{0, 0, 0, 1};
    // Platform Colors (material slots 1, 3, 0 and 2)
    glm::vec4 platformBottom{0, 0, 0, 1};
    glm::vec4 platformLine{0, 0, 0, 1};
    glm::vec4 platformMiddle{0, 0, 0, 1};
    glm::vec4 platformTop{0, 0, 0, 1};

    // Exposed for tests: the two colour rules (a value outside ColorizeType is an argument-out-of-range
    // error naming "cType").
    glm::vec4 AutoColorize(ColorizeType cType, float cPower) const;
    static glm::vec4 ShadeIt(const glm::vec4& colorH, float sPower);

private:
    void Colorize(engine::Object& object) const;
};

// Standard RGB/HSV conversions, hue in [0, 1); the way back gives alpha 1 and does not clamp.
glm::vec3 RgbToHsv(const glm::vec4& rgb);
glm::vec4 HsvToRgb(const glm::vec3& hsv);

}  // namespace Entities
