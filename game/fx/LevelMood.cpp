/*
 * Turns one mood colour, or a hand-set palette, into fog, sky and material colours when the level
 * component wakes. Awake works from the fields, so configured values have to be loaded before it
 * runs; it derives colours first if asked to, and only then pushes them to the render settings and
 * the tagged objects. Derivation goes through HSV, so a colour can be darkened or paled while its
 * hue stays.
 */
#include "game/fx/LevelMood.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/render/JsonMath.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

namespace Entities {

namespace {

// The sky shader's gradient ends, looked up once.
const std::string& SkyTopProperty() {
    static const std::string name = "_Color2";
    return name;
}
const std::string& SkyBottomProperty() {
    static const std::string name = "_Color1";
    return name;
}

}  // namespace

// The largest channel picks a third of the colour wheel and the other two place the hue inside it,
// in sixths of a turn. Grey has no spread between channels, so its hue stays 0 and nothing is
// divided by zero.
glm::vec3 RgbToHsv(const glm::vec4& c) {
    const float maxC = std::max({c.r, c.g, c.b});
    const float minC = std::min({c.r, c.g, c.b});
    const float delta = maxC - minC;
    float h = 0.0f;
    if (delta > 0.0f) {
        if (maxC == c.r)
            h = (c.g - c.b) / delta;
        else if (maxC == c.g)
            h = 2.0f + (c.b - c.r) / delta;
        else
            h = 4.0f + (c.r - c.g) / delta;
        h /= 6.0f;
        // Red-dominant colours with more blue than green come out negative: (1, 0, 0.5) gives -0.5
        // / 6 = -0.083, which wraps to 0.917.
        if (h < 0.0f) h += 1.0f;
    }
    // Black would divide by zero here, so it gets saturation 0.
    const float s = maxC > 0.0f ? delta / maxC : 0.0f;
    return {h, s, maxC};
}

glm::vec4 HsvToRgb(const glm::vec3& hsv) {
    const float h = hsv.x, s = hsv.y, v = hsv.z;
    if (s == 0.0f) return {v, v, v, 1.0f};
    const float sector = (h - std::floor(h)) * 6.0f;
    // The remainder folds a sector that rounds up to exactly 6 back to 0. Hue 0.917 gives sector
    // 5.5, so the default case below returns red 1, green 0, blue 0.5 at full saturation and
    // value.
    const int i = static_cast<int>(std::floor(sector)) % 6;
    const float f = sector - std::floor(sector);
    const float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
    switch (i) {
        case 0:
            return {v, t, p, 1.0f};
        case 1:
            return {q, v, p, 1.0f};
        case 2:
            return {p, v, t, 1.0f};
        case 3:
            return {p, q, v, 1.0f};
        case 4:
            return {t, p, v, 1.0f};
        default:
            return {v, p, q, 1.0f};
    }
}

// Works on moodMain alone and drops its alpha, since the way back from HSV sets 1. For Shade and
// Saturation cPower is a divisor and must not be 0: a value of 0.8 shaded by 4 becomes 0.2.
glm::vec4 LevelMood::AutoColorize(ColorizeType cType, float cPower) const {
    glm::vec3 hsv = RgbToHsv(moodMain);
    switch (cType) {
        case ColorizeType::Shade:
            hsv.z /= cPower;
            break;
        case ColorizeType::Complementary:
            break;  // no derived colour uses it
        case ColorizeType::Saturation:
            hsv.y /= cPower;
            break;
        case ColorizeType::FogConvert:
            // FogConvert ignores cPower, which is why Awake can pass 0 for it. A mood value above
            // 0.8 ends up above 1 here and is not cut back.
            hsv.y *= 0.5f;
            hsv.z *= 1.25f;
            break;
        default:
            throw std::out_of_range("cType");
    }
    return HsvToRgb(hsv);
}

// The same rule as ColorizeType::Shade, but for a colour of the caller's choice; sPower must not
// be 0.
glm::vec4 LevelMood::ShadeIt(const glm::vec4& colorH, float sPower) {
    glm::vec3 hsv = RgbToHsv(colorH);
    hsv.z /= sPower;
    return HsvToRgb(hsv);
}

void LevelMood::Load(const nlohmann::json& props) {
    using engine::ReadColor;
    using engine::ReadFloat;
    // Rejects numbers and strings such as 1 or "true" with an error that names the key.
    auto readBool = [](const nlohmann::json& j, const std::string& what) {
        if (!j.is_boolean()) throw std::invalid_argument("\"" + what + "\" is true or false");
        return j.get<bool>();
    };
    moodMain = engine::ReadOr(props, "moodMain", moodMain, ReadColor);
    autoColorize = engine::ReadOr(props, "autoColorize", autoColorize, readBool);
    fogActive = engine::ReadOr(props, "fogActive", fogActive, readBool);
    fogDistanceEnd = engine::ReadOr(props, "fogDistanceEnd", fogDistanceEnd, ReadFloat);
    fogDistanceStart = engine::ReadOr(props, "fogDistanceStart", fogDistanceStart, ReadFloat);
    fogColor = engine::ReadOr(props, "fogColor", fogColor, ReadColor);
    skyTopColor = engine::ReadOr(props, "skyTopColor", skyTopColor, ReadColor);
    skyBottomColor = engine::ReadOr(props, "skyBottomColor", skyBottomColor, ReadColor);
    platformBottom = engine::ReadOr(props, "platformBottom", platformBottom, ReadColor);
    platformLine = engine::ReadOr(props, "platformLine", platformLine, ReadColor);
    platformMiddle = engine::ReadOr(props, "platformMiddle", platformMiddle, ReadColor);
    platformTop = engine::ReadOr(props, "platformTop", platformTop, ReadColor);
}

void LevelMood::Awake() {
    // Derived colours replace whatever was loaded for these seven fields; the fog switch and
    // distances always keep their own values.
    if (autoColorize) {
        skyTopColor = moodMain;
        skyBottomColor = AutoColorize(ColorizeType::Saturation, 3.5f);
        fogColor = AutoColorize(ColorizeType::FogConvert, 0.0f);
        platformBottom = AutoColorize(ColorizeType::Shade, 4.0f);
        platformLine = AutoColorize(ColorizeType::Shade, 7.0f);
        platformMiddle = AutoColorize(ColorizeType::Saturation, 7.0f);
        platformTop = AutoColorize(ColorizeType::Saturation, 3.5f);
    }
    auto& rs = GetScene().Service<engine::RenderSettings>();
    rs.fog = fogActive;
    rs.fogColor = fogColor;
    rs.fogEndDistance = fogDistanceEnd;
    rs.fogStartDistance = fogDistanceStart;
    engine::Material& sky = rs.Skybox();
    sky.SetColor(SkyTopProperty(), skyTopColor);
    sky.SetColor(SkyBottomProperty(), skyBottomColor);
    for (const char* tag : {"Platform", "Tower"})
        for (engine::Object* o : GetScene().FindObjectsWithTag(tag)) Colorize(*o);
}

// A renderer with fewer than four slots gets the colours of the slots it has.
void LevelMood::Colorize(engine::Object& object) const {
    auto* renderer = object.GetComponent<engine::MeshRenderer>();
    if (renderer == nullptr) return;
    // The array order is the material slot order, so rearranging it moves colours to other parts
    // of the mesh.
    const glm::vec4 colors[4] = {platformMiddle, platformBottom, platformTop, platformLine};
    const size_t slots = std::min<size_t>(4, renderer->MaterialCount());
    for (size_t i = 0; i < slots; ++i) renderer->GetMaterial(i).SetColor("_Color", colors[i]);
    // The second colour of each slot is the first at half its value, so 0.8 becomes 0.4.
    for (size_t i = 0; i < slots; ++i)
        renderer->GetMaterial(i).SetColor("_ColorDimCurve", ShadeIt(colors[i], 2.0f));
}

}  // namespace Entities
