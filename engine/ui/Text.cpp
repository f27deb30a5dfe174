/*
 * Lays out text as lines of glyph quads and hands them to a UIBatch. Shape splits the text into
 * code points and lines, measured at the font's bake size, and keeps them until the text or font
 * changes. The size enters later as a scale factor, so resizing needs no new shaping. Draw takes
 * the final size from DrawnFontSize, places the block by its alignment and emits the shadow before
 * the text. EnsureFont has to come before Shape, which uses the font unchecked.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/Resources.h"
#include "engine/core/Transform.h"
#include "engine/render/JsonMath.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIBatch.h"

namespace engine {

// Names must match exactly, capitals included, and `out` is left alone when none does.
bool ParseTextAnchor(const std::string& name, TextAnchor& out) {
    struct Entry {
        const char* name;
        TextAnchor a;
    };
    static const Entry entries[] = {
        {"UpperLeft", TextAnchor::UpperLeft},       {"UpperCenter", TextAnchor::UpperCenter},
        {"UpperRight", TextAnchor::UpperRight},     {"MiddleLeft", TextAnchor::MiddleLeft},
        {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
        {"LowerLeft", TextAnchor::LowerLeft},       {"LowerCenter", TextAnchor::LowerCenter},
        {"LowerRight", TextAnchor::LowerRight},     {"Center", TextAnchor::MiddleCenter},
        {"Left", TextAnchor::MiddleLeft},           {"Right", TextAnchor::MiddleRight},
        {"Top", TextAnchor::UpperCenter},           {"TopLeft", TextAnchor::UpperLeft},
        {"TopRight", TextAnchor::UpperRight},       {"Bottom", TextAnchor::LowerCenter},
        {"BottomLeft", TextAnchor::LowerLeft},      {"BottomRight", TextAnchor::LowerRight},
    };
    for (const Entry& e : entries)
        if (name == e.name) {
            out = e.a;
            return true;
        }
    return false;
}

void Text::Load(const nlohmann::json& p) {
    LoadGraphic(p);
    fontSize = ReadOr(p, "fontSize", fontSize, ReadFloat);
    lineSpacing = ReadOr(p, "lineSpacing", lineSpacing, ReadFloat);
    outlineColor = ReadOr(p, "outlineColor", outlineColor, ReadColor);
    outlineWidth = ReadOr(p, "outlineWidth", outlineWidth, ReadFloat);
    shadowColor = ReadOr(p, "shadowColor", shadowColor, ReadColor);
    shadowOffset = ReadOr(p, "shadowOffset", shadowOffset, ReadVec2);
    minFontSize = ReadOr(p, "minFontSize", minFontSize, ReadFloat);
    if (!p.is_object()) return;
    if (auto it = p.find("text"); it != p.end()) {
        if (!it->is_string()) throw std::invalid_argument("Text \"text\" must be a string");
        text_ = it->get<std::string>();
    }
    if (auto it = p.find("bestFit"); it != p.end()) {
        if (!it->is_boolean()) throw std::invalid_argument("Text \"bestFit\" must be true or false");
        bestFit = it->get<bool>();
    }
    if (auto it = p.find("alignment"); it != p.end()) {
        // The parser writes into alignment directly, but only on success, so a bad name throws
        // with the old alignment intact.
        if (!it->is_string() || !ParseTextAnchor(it->get<std::string>(), alignment))
            throw std::invalid_argument(
                "Text \"alignment\" must name an alignment such as \"Center\" or \"UpperLeft\"");
    }
    if (auto it = p.find("font"); it != p.end()) {
        if (!it->is_string()) throw std::invalid_argument("Text \"font\" must be a resource path");
        font_ = Resources::Load<Font>(it->get<std::string>());
    }
}

void Text::Awake() {
    // PreferredSize and Draw repeat this call, since SetFont can put a null font back.
    EnsureFont();
}

void Text::EnsureFont() {
    if (!font_) font_ = Resources::Load<Font>(kDefaultFont);
}

void Text::Shape() {
    // shapedFont_ starts out null, so the first call with a font always shapes, even for an empty
    // text.
    if (shapedFont_ == font_ && shapedText_ == text_) return;
    shapedFont_ = font_;
    shapedText_ = text_;
    cps_ = DecodeUtf8(text_);
    lines_.clear();
    size_t start = 0;
    float w = 0;
    // The loop runs one step past the end so that the last line is closed like the others. "A\nB"
    // gives the ranges 0 to 1 and 2 to 3, and an empty text gives one empty line.
    for (size_t i = 0; i <= cps_.size(); ++i) {
        if (i == cps_.size() || cps_[i] == '\n') {
            lines_.push_back({start, i, w});
            start = i + 1;
            w = 0;
            continue;
        }
        if (cps_[i] == '\r') continue;
        w += font_->GetGlyph(cps_[i]).advance;
        // Draw advances its pen by the same advances and kerning; if the two differed, centred and
        // right-aligned lines would shift.
        if (i + 1 < cps_.size() && cps_[i + 1] != '\n') w += font_->Kerning(cps_[i], cps_[i + 1]);
    }
}

glm::vec2 Text::PreferredSize() {
    EnsureFont();
    Shape();
    const float k = fontSize / Font::kBakeSize;
    float w = 0;
    const std::vector<Line>& lines = lines_;
    for (const Line& l : lines) w = std::max(w, l.width);
    return {w * k, lines.size() * font_->LineHeight() * lineSpacing * k};
}

float Text::DrawnFontSize() {
    RectTransform* rt = Rect();
    if (!bestFit || rt == nullptr || text_.empty()) return fontSize;
    // The outline adds its width on both sides, hence twice.
    const glm::vec2 need = PreferredSize() + glm::vec2(2.0f * std::max(0.0f, outlineWidth));
    const glm::vec2 room = rt->Rect().size;
    float fit = 1.0f;
    if (need.x > room.x && need.x > 0.0f) fit = std::min(fit, std::max(0.0f, room.x) / need.x);
    if (need.y > room.y && need.y > 0.0f) fit = std::min(fit, std::max(0.0f, room.y) / need.y);
    // One factor serves both axes. At size 54, a need of 300 in a room of 200 gives 36, unless
    // minFontSize is higher. The floor is itself capped at fontSize, so a large minimum cannot
    // enlarge the text.
    return std::max(std::min(minFontSize, fontSize), fontSize * fit);
}

void Text::Draw(UIBatch& batch) {
    RectTransform* rt = Rect();
    if (rt == nullptr || text_.empty()) return;
    EnsureFont();
    const glm::vec4 c = color_ * tint;
    // A fully faded text takes its shadow and outline with it, as their alphas are scaled by this
    // one.
    if (c.a <= 0.0f) return;
    const Font& font = *font_;
    Shape();
    const std::vector<uint32_t>& cps = cps_;
    const std::vector<Line>& lines = lines_;
    const float k = DrawnFontSize() / Font::kBakeSize;  // widget pixels per atlas pixel
    const float lineH = font.LineHeight() * lineSpacing * k;
    const UIRect r = rt->Rect();
    // This relies on TextAnchor listing three columns per row from the top: MiddleRight is 5, so
    // column 2 and row 1. Reordering the enum would break it.
    const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    const float blockH = lines.size() * lineH;
    // The upper edge of the block, with y growing upwards. For a rectangle from -50 with height
    // 100 and a block 40 high, the middle row gives -50 + 70 = 20 and the lower row -50 + 40 =
    // -10.
    float top = row == 0 ? r.Max().y : row == 1 ? r.min.y + (r.size.y + blockH) * 0.5f : r.min.y + blockH;
    // centre the glyphs' visible height in each line rather than the font's full ascent-to-descent box
    const float ascent = font.Ascent() * k, descent = font.Descent() * k;
    const float pad = (lineH - (ascent - descent)) * 0.5f;
    const glm::mat4 m = rt->GetTransform().LocalToWorld();
    // how many screen pixels one atlas pixel covers, for the edge's softness
    const float screenScale = k * glm::length(glm::vec3(m[0]));

    // Shadow and text share this pass, so both get the same layout and differ only by offset and
    // colours.
    auto emit = [&](glm::vec2 offset, glm::vec4 fill, glm::vec4 outline, float outlinePx) {
        float baseline = top - pad - ascent;
        for (const Line& l : lines) {
            const float x0 = col == 0   ? r.min.x
                             : col == 1 ? r.min.x + (r.size.x - l.width * k) * 0.5f
                                        : r.Max().x - l.width * k;
            float pen = x0;
            for (size_t i = l.begin; i < l.end; ++i) {
                if (cps[i] == '\r') continue;
                const Font::Glyph& g = font.GetGlyph(cps[i]);
                if (!g.empty) {
                    const glm::vec2 lo = glm::vec2(pen, baseline) + g.offset * k + offset;
                    batch.Glyph(m, lo, lo + g.size * k, g.atlasMin, g.atlasMax, fill, outline, outlinePx,
                                screenScale, font);
                }
                pen += g.advance * k;
                if (i + 1 < l.end) pen += font.Kerning(cps[i], cps[i + 1]) * k;
            }
            baseline -= lineH;
        }
    };
    // The shadow goes first because later quads are blended over it. Fill and outline take the
    // same colour, so it has the shape of the outlined text. A shadow alpha of 0.5 under a text at
    // 0.5 comes to 0.25.
    if (shadowOffset != glm::vec2(0.0f) && shadowColor.a > 0.0f) {
        glm::vec4 sc = shadowColor;
        sc.a *= c.a;
        emit(shadowOffset, sc, sc, outlineWidth);
    }
    glm::vec4 oc = outlineColor;
    oc.a *= c.a;
    emit(glm::vec2(0.0f), c, oc, outlineWidth);
}

}  // namespace engine
