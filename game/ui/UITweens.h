// Widget tweens and small widget helpers the UI sections share: fades of images and texts, number texts.
#pragma once

#include <string>
#include <string_view>

#include "engine/tween/Tweens.h"

#include "engine/core/Screen.h"

namespace engine {
class Object;
class Transform;
class Image;
class Text;
class Slider;
}  // namespace engine

namespace uitweens {

// Fades the alpha of a widget's colour from its current alpha to `alpha`; the widget is the tween's target.
engine::Tween FadeImage(engine::Image& image, float alpha, float duration);
engine::Tween FadeText(engine::Text& text, float alpha, float duration);
// Fades the image on `object`, or its text when it has no image; throws when it has neither.
engine::Tween Fade(engine::Object& object, float alpha, float duration);
// A counter tween that writes each whole number into the text.
engine::Tween CountText(engine::Text& text, int from, int to, float duration, bool thousandsSeparators);

// The image or text widget on an object; throws naming the object when it lacks one.
engine::Image& ImageOn(engine::Object& object);
engine::Text& TextOn(engine::Object& object);
engine::Slider& SliderOn(engine::Object& object);
// The first text on the object or its descendants, inactive ones included.
engine::Text& TextIn(engine::Object& object);

// A copy of an image widget (its rectangle, sprite and colour) as a child of `parent`, unrotated.
engine::Object& CloneWidget(engine::Object& source, engine::Transform& parent);
// The screen rectangle of the canvas on `canvasObject`, or of the whole screen when it has none.
engine::PixelRect CanvasRect(engine::Object& canvasObject);

// A float in its shortest general notation, no thousands separators, "." as decimal point (1, 1.5, 10.5).
std::string FormatFloat(float value);
// Reads a plain decimal integer back from a text; throws std::invalid_argument naming `what` otherwise.
int ParseWhole(std::string_view text, std::string_view what);
// Reads a number back from a text ("12", "-3", "4.5"); throws std::invalid_argument naming `what` otherwise.
float ParseNumber(std::string_view text, std::string_view what);
// An HTML colour: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name ("red", "lime", ...);
// false when it does not parse.
bool ParseHtmlColor(std::string_view text, glm::vec4& out);

}  // namespace uitweens
