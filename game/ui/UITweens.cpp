/*
 * Builds tweens that change a widget's colour or text, finds the widgets an object must carry,
 * copies image widgets and converts texts to and from values. The tween functions only hand
 * callbacks to the engine's tween builders, and the callbacks then read or write the widget.
 * Lookups throw with the object's name instead of returning null, so callers can use the reference
 * at once. The number parsers throw on bad text too, while the colour parser returns false. The
 * functions keep no state between calls.
 */
#include "game/ui/UITweens.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace uitweens {

// The callbacks hold a bare pointer, which does not keep the image alive, so they must not run
// after it is destroyed. The whole colour is read and written back, because the widget has no
// separate alpha here.
engine::Tween FadeImage(engine::Image& image, float alpha, float duration) {
    engine::Image* target = &image;
    return engine::TweenAlpha(
        image.GetScene(), image, [target] { return target->Color(); },
        [target](const glm::vec4& c) { target->SetColor(c); }, alpha, duration);
}

engine::Tween FadeText(engine::Text& text, float alpha, float duration) {
    engine::Text* target = &text;
    return engine::TweenAlpha(
        text.GetScene(), text, [target] { return target->Color(); },
        [target](const glm::vec4& c) { target->SetColor(c); }, alpha, duration);
}

// The image is tried first, so on an object with both widgets the text keeps its alpha. Only the
// object itself is searched, not its children.
engine::Tween Fade(engine::Object& object, float alpha, float duration) {
    if (engine::Image* image = object.GetComponent<engine::Image>())
        return FadeImage(*image, alpha, duration);
    if (engine::Text* text = object.GetComponent<engine::Text>()) return FadeText(*text, alpha, duration);
    throw std::runtime_error("UI tree: \"" + object.Name() + "\" has neither an image nor a text to fade");
}

// The separators flag is copied into the callback, since the callback runs after this call has
// returned. The text pointer has the same lifetime rule as in the fades.
engine::Tween CountText(engine::Text& text, int from, int to, float duration, bool thousandsSeparators) {
    engine::Text* target = &text;
    return engine::TweenCounter(text.GetScene(), text, from, to, duration,
                                [target, thousandsSeparators](int v) {
                                    target->SetText(engine::FormatCount(v, thousandsSeparators));
                                });
}

engine::Image& ImageOn(engine::Object& object) {
    if (engine::Image* image = object.GetComponent<engine::Image>()) return *image;
    throw std::runtime_error("UI tree: \"" + object.Name() + "\" has no image");
}

engine::Text& TextOn(engine::Object& object) {
    if (engine::Text* text = object.GetComponent<engine::Text>()) return *text;
    throw std::runtime_error("UI tree: \"" + object.Name() + "\" has no text");
}

engine::Text& TextIn(engine::Object& object) {
    if (engine::Text* text = object.GetComponentInChildren<engine::Text>(true)) return *text;
    throw std::runtime_error("UI tree: no text on or under \"" + object.Name() + "\"");
}

engine::Slider& SliderOn(engine::Object& object) {
    if (engine::Slider* slider = object.GetComponent<engine::Slider>()) return *slider;
    throw std::runtime_error("UI tree: \"" + object.Name() + "\" has no slider");
}

// Only the rectangle and the image are copied: children, texts and other components of the source
// are left out. Local scale is taken over unchanged, so a parent with another scale shows the copy
// at another size.
engine::Object& CloneWidget(engine::Object& source, engine::Transform& parent) {
    engine::Scene& scene = source.GetScene();
    engine::Object& copy = scene.CreateObject(source.Name(), &parent);
    engine::Transform& t = copy.GetTransform();
    t.SetLocalScale(source.GetTransform().LocalScale());
    if (engine::RectTransform* from = source.GetComponent<engine::RectTransform>()) {
        engine::RectTransform& to = copy.AddComponent<engine::RectTransform>();
        to.SetAnchorMin(from->AnchorMin());
        to.SetAnchorMax(from->AnchorMax());
        to.SetPivot(from->Pivot());
        to.SetSizeDelta(from->SizeDelta());
    }
    if (engine::Image* from = source.GetComponent<engine::Image>()) {
        engine::Image& to = copy.AddComponent<engine::Image>();
        to.SetSprite(from->GetSprite());
        to.SetColor(from->Color());
        to.preserveAspect = from->preserveAspect;
        to.raycastTarget = false;  // a flying coin never catches a press meant for what is under it
    }
    // Position is set after the anchors, pivot and size, so that changes to those cannot shift the
    // copy away from where the source stands. The source's own rotation is dropped.
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    t.SetPosition(source.GetTransform().Position());
    return copy;
}

engine::PixelRect CanvasRect(engine::Object& canvasObject) {
    if (engine::Canvas* canvas = canvasObject.GetComponent<engine::Canvas>()) return canvas->PixelRectangle();
    const engine::Screen& screen = canvasObject.GetScene().Service<engine::Screen>();
    return {0.0f, 0.0f, static_cast<float>(screen.Width()), static_cast<float>(screen.Height())};
}

// Negative zero compares equal to zero, so the first line catches it too. The shorter of plain and
// exponent form is chosen: 1.5 gives "1.5", but 100000 gives "1e+05". A float's shortest form fits
// well within 32 characters.
std::string FormatFloat(float value) {
    if (value == 0.0f) return "0";  // no "-0"
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);  // shortest text that reads back the same
    return std::string(buf, r.ptr);
}

// Reading must stop exactly at the end of the text, so "12px" and "12 " are refused, as are a
// leading space or plus sign. A value too large for int sets the error code and throws as well.
int ParseWhole(std::string_view text, std::string_view what) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    if (text.empty() || r.ec != std::errc() || r.ptr != end)
        throw std::invalid_argument(std::string(what) + ": \"" + std::string(text) +
                                    "\" is not a whole number");
    return value;
}

float ParseNumber(std::string_view text, std::string_view what) {
    float value = 0.0f;
    const char* end = text.data() + text.size();
    const auto r = std::from_chars(text.data(), end, value);
    // from_chars accepts "inf" and "nan" as numbers, so the finite check is needed to keep them
    // out.
    if (text.empty() || r.ec != std::errc() || r.ptr != end || !std::isfinite(value))
        throw std::invalid_argument(std::string(what) + ": \"" + std::string(text) + "\" is not a number");
    return value;
}

namespace {

// Accepts both letter cases and returns -1 for other characters, which is what the colour parser
// tests for.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    const char* name;
    uint32_t rgb;
};
// Names must be lower case, because the text is lowered before comparison. Keep the array size
// equal to the number of entries: a larger size would leave null names for the search to read.
constexpr std::array<NamedColor, 23> kNamedColors{{
    {"red", 0xFF0000},       {"cyan", 0x00FFFF},   {"blue", 0x0000FF},    {"darkblue", 0x0000A0},
    {"lightblue", 0xADD8E6}, {"purple", 0x800080}, {"yellow", 0xFFFF00},  {"lime", 0x00FF00},
    {"fuchsia", 0xFF00FF},   {"white", 0xFFFFFF},  {"silver", 0xC0C0C0},  {"grey", 0x808080},
    {"gray", 0x808080},      {"black", 0x000000},  {"orange", 0xFFA500},  {"brown", 0xA52A2A},
    {"maroon", 0x800000},    {"green", 0x008000},  {"olive", 0x808000},   {"navy", 0x000080},
    {"teal", 0x008080},      {"aqua", 0x00FFFF},   {"magenta", 0xFF00FF},
}};

}  // namespace

// Writes to out only just before returning true, so a failed parse leaves the caller's colour as
// it was.
bool ParseHtmlColor(std::string_view text, glm::vec4& out) {
    if (text.empty()) return false;
    if (text[0] != '#') {
        std::string lower(text);
        // The cast to unsigned char matters, since tolower is undefined for negative char values.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const NamedColor& n : kNamedColors)
            if (lower == n.name) {
                // Each byte is shifted down and scaled to 0..1: orange, 0xFFA500, gives 255, 165
                // and 0, so about 1, 0.647 and 0.
                out = {((n.rgb >> 16) & 0xFF) / 255.0f, ((n.rgb >> 8) & 0xFF) / 255.0f,
                       (n.rgb & 0xFF) / 255.0f, 1.0f};
                return true;
            }
        return false;
    }
    const std::string_view digits = text.substr(1);
    const size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return false;
    std::array<int, 8> v{};
    for (size_t i = 0; i < n; ++i)
        if ((v[i] = HexDigit(digits[i])) < 0) return false;
    // Alpha starts at 1, so the forms with three or six digits come out opaque.
    std::array<float, 4> ch{0.0f, 0.0f, 0.0f, 1.0f};
    if (n <= 4) {
        for (size_t i = 0; i < n; ++i) ch[i] = (v[i] * 17) / 255.0f;  // #F80 is #FF8800
    } else {
        // Two digits make one channel: "80" is 8 * 16 + 0 = 128, about 0.502. Six digits fill
        // three channels and eight fill all four.
        for (size_t i = 0; i < n / 2; ++i) ch[i] = (v[2 * i] * 16 + v[2 * i + 1]) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

}  // namespace uitweens
