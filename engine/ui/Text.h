// A line or a few lines of text in the widget's rectangle: font, size, colour, alignment, outline, shadow.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// "UpperLeft" … "LowerRight", with "Center", "Left", "Right", "Top…" and "Bottom…" as short forms; false for
// other names.
bool ParseTextAnchor(const std::string& name, TextAnchor& out);

class Text : public Graphic {
public:
    // The font used when a text names none.
    static constexpr const char* kDefaultFont = "Fonts/DejaVuSans-Bold";

    // {"text":"…", "font":"Fonts/…", "fontSize":54, "color":[…], "alignment":"Center", "lineSpacing":1,
    //  "outlineColor":[…], "outlineWidth":3, "shadowColor":[…], "shadowOffset":[0,-4], "bestFit":true,
    //  "minFontSize":12}
    void Load(const nlohmann::json& props) override;
    void Awake() override;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    std::shared_ptr<const Font> GetFont() const { return font_; }
    void SetFont(std::shared_ptr<const Font> f) { font_ = std::move(f); }

    float fontSize = 36.0f;  // line height in reference pixels, roughly the capital height plus descenders
    TextAnchor alignment = TextAnchor::MiddleCenter;
    float lineSpacing = 1.0f;
    glm::vec4 outlineColor{0, 0, 0, 1};
    float outlineWidth = 0.0f;  // reference pixels; 0 for none
    glm::vec4 shadowColor{0, 0, 0, 0.5f};
    glm::vec2 shadowOffset{0.0f};  // reference pixels; zero for no shadow
    // Best fit: a text too long or too tall for its rectangle is drawn smaller (never larger than
    // fontSize, never smaller than minFontSize), outline included, so that it stays inside its box.
    bool bestFit = false;
    float minFontSize = 1.0f;

    // The size the text is drawn at: fontSize, or less when best fit shrinks it into its rectangle.
    float DrawnFontSize();

    // The width and height the text takes at fontSize, in the widget's own pixels.
    glm::vec2 PreferredSize();
    void Draw(UIBatch& batch) override;

private:
    struct Line {
        size_t begin, end;  // code point range
        float width;
    };
    void EnsureFont();
    // Breaks the text into code points and lines again when the text or the font has changed since, so a
    // text that stays the same is drawn without allocating.
    void Shape();
    std::string text_;
    std::shared_ptr<const Font> font_;
    std::string shapedText_;
    std::shared_ptr<const Font> shapedFont_;  // held, so a new font cannot take its address
    std::vector<uint32_t> cps_;
    std::vector<Line> lines_;
    // This frame's glyphs in the widget's pixels, and for each, the part of its shadow that may fall on an
    // earlier glyph: up to where across, between which rows, from the first glyph's corner. That part is
    // drawn on its own under the whole text, the rest with the glyph. The choice is kept until the layout
    // changes.
    struct Placed {
        const Font::Glyph* glyph;
        glm::vec2 lo, hi;
    };
    std::vector<Placed> placed_;
    struct ShadowSplit {
        float right = -1e30f;
        float bottom = 1e30f, top = -1e30f;
    };
    std::vector<ShadowSplit> shadowSplit_;
    struct ShadowChoice {
        float scale = 0.0f, reach = 0.0f;
        glm::vec2 offset{0.0f};
        std::vector<Placed> layout;  // the glyphs, placed from the first one's corner
    } shadowChoice_;
    void SplitShadows(glm::vec2 offset, float scale, float reach);
};

}  // namespace engine
