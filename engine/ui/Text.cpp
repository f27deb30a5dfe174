/*
 * Turns a string into placed glyphs and hands them to a UIBatch. Drawing splits the text into
 * lines measured at the font's baked size, scales them to the drawn size, aligns the block in the
 * widget's rectangle and fills placed_ with the visible glyphs. With a shadow, the parts of it
 * that may fall on earlier glyphs are worked out from placed_ and drawn before any glyph. Lines
 * and shadow split are kept between frames and redone only when their inputs change.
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

// Names must match whole, case included; `out` is written only on a match.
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

// A missing key leaves its field as it is. Fields are set in turn, so a throw partway leaves the
// earlier ones changed.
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
    EnsureFont();
}

// Measuring and drawing call this again after Awake, since SetFont may have put null there.
void Text::EnsureFont() {
    if (!font_) font_ = Resources::Load<Font>(kDefaultFont);
}

// Needs font_ set. Widths are summed at the baked size, so a new fontSize needs no new shaping.
// "ab\ncd" gives the ranges 0 to 2 and 3 to 5, ends excluded; an empty text gives one line of
// width 0.
void Text::Shape() {
    if (shapedFont_ == font_ && shapedText_ == text_) return;
    shapedFont_ = font_;
    shapedText_ = text_;
    cps_ = DecodeUtf8(text_);
    lines_.clear();
    size_t start = 0;
    float w = 0;
    // One step past the last code point closes the final line as a newline would, so a text ending
    // in a newline gets an empty last line.
    for (size_t i = 0; i <= cps_.size(); ++i) {
        if (i == cps_.size() || cps_[i] == '\n') {
            lines_.push_back({start, i, w});
            start = i + 1;
            w = 0;
            continue;
        }
        if (cps_[i] == '\r') continue;
        w += font_->GetGlyph(cps_[i]).advance;
        // Draw moves its pen by the same rule; were the two to differ, centred and right-aligned
        // lines would sit off their place.
        if (i + 1 < cps_.size() && cps_[i + 1] != '\n') w += font_->Kerning(cps_[i], cps_[i + 1]);
    }
}

// Measures at fontSize, not the size best fit picks, because DrawnFontSize derives its shrink from
// this result. The outline is not counted.
glm::vec2 Text::PreferredSize() {
    EnsureFont();
    Shape();
    const float k = fontSize / Font::kBakeSize;
    float w = 0;
    const std::vector<Line>& lines = lines_;
    for (const Line& l : lines) w = std::max(w, l.width);
    return {w * k, lines.size() * font_->LineHeight() * lineSpacing * k};
}

// Shrinks by the tighter of the two directions. At fontSize 40, a text needing 200 by 50 in a room
// of 100 by 50 gets a fit of 0.5 and is drawn at 20, or at 24 if minFontSize is 24.
float Text::DrawnFontSize() {
    RectTransform* rt = Rect();
    if (!bestFit || rt == nullptr || text_.empty()) return fontSize;
    const glm::vec2 need = PreferredSize() + glm::vec2(2.0f * std::max(0.0f, outlineWidth));
    const glm::vec2 room = rt->Rect().size;
    float fit = 1.0f;
    if (need.x > room.x && need.x > 0.0f) fit = std::min(fit, std::max(0.0f, room.x) / need.x);
    if (need.y > room.y && need.y > 0.0f) fit = std::min(fit, std::max(0.0f, room.y) / need.y);
    // Taking the smaller of the two sizes as the floor keeps a minFontSize above fontSize from
    // enlarging the text.
    return std::max(std::min(minFontSize, fontSize), fontSize * fit);
}

void Text::Draw(UIBatch& batch) {
    RectTransform* rt = Rect();
    if (rt == nullptr || text_.empty()) return;
    EnsureFont();
    const glm::vec4 c = color_ * tint;
    // Outline and shadow alpha are multiplied by this alpha further down, so at zero nothing would
    // show.
    if (c.a <= 0.0f) return;
    const Font& font = *font_;
    Shape();
    const std::vector<uint32_t>& cps = cps_;
    const std::vector<Line>& lines = lines_;
    const float k = DrawnFontSize() / Font::kBakeSize;  // widget pixels per atlas pixel
    const float lineH = font.LineHeight() * lineSpacing * k;
    const UIRect r = rt->Rect();
    // Relies on the order of TextAnchor, three columns to a row from the top: LowerCenter is 7, so
    // column 1 and row 2.
    const int col = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
    const float blockH = lines.size() * lineH;
    // y runs upwards. For a rectangle from 0 to 100 and a block 40 high, the block's top is at
    // 100, 70 or 40 for the upper, middle and lower rows.
    float top = row == 0 ? r.Max().y : row == 1 ? r.min.y + (r.size.y + blockH) * 0.5f : r.min.y + blockH;
    // centre the glyphs' visible height in each line rather than the font's full ascent-to-descent box
    const float ascent = font.Ascent() * k, descent = font.Descent() * k;
    const float pad = (lineH - (ascent - descent)) * 0.5f;
    const glm::mat4 m = rt->GetTransform().LocalToWorld();
    // how many screen pixels one atlas pixel covers, for the edge's softness
    const float screenScale = k * glm::length(glm::vec3(m[0]));

    placed_.clear();
    // With a line height of 50, ascent 30 and descent -10, pad is 5 and the first baseline lies 35
    // below the top, leaving 5 under the descent as well.
    float baseline = top - pad - ascent;
    for (const Line& l : lines) {
        const float x0 = col == 0   ? r.min.x
                         : col == 1 ? r.min.x + (r.size.x - l.width * k) * 0.5f
                                    : r.Max().x - l.width * k;
        float pen = x0;
        for (size_t i = l.begin; i < l.end; ++i) {
            if (cps[i] == '\r') continue;
            const Font::Glyph& g = font.GetGlyph(cps[i]);
            // An empty glyph adds no quad but still moves the pen. placed_ keeps the glyph's
            // address, so the reference from GetGlyph has to outlast this loop.
            if (!g.empty) {
                const glm::vec2 lo = glm::vec2(pen, baseline) + g.offset * k;
                placed_.push_back({&g, lo, lo + g.size * k});
            }
            pen += g.advance * k;
            if (i + 1 < l.end) pen += font.Kerning(cps[i], cps[i + 1]) * k;
        }
        baseline -= lineH;
    }
    glm::vec4 oc = outlineColor;
    oc.a *= c.a;
    GlyphShadow shadow;
    if (shadowOffset != glm::vec2(0.0f) && shadowColor.a > 0.0f) {
        shadow = {shadowOffset, shadowColor};
        shadow.color.a *= c.a;
        // how far outside its outline a glyph may colour a pixel, in atlas pixels, as the text shader
        // draws it (outline, then half a screen pixel of softness), and more for sampling texels
        const float outlineAtlas = std::min(std::max(0.0f, outlineWidth) / k, 7.5f);
        // With outlineWidth 3, k 0.5 and screenScale 0.5 the outline is 6 atlas pixels, the
        // softness 1 and the reach 9.
        const float reach = outlineAtlas + 0.5f / std::max(1e-6f, screenScale) + 2.0f;
        SplitShadows(shadowOffset, k, reach);
        // a shadow drawn with its glyph covers what the glyphs before it drew: the part that could fall on
        // them goes under the whole text first
        const glm::vec2 origin = placed_.front().lo;
        for (size_t i = 0; i < placed_.size(); ++i) {
            const Placed& p = placed_[i];
            const ShadowSplit& s = shadowSplit_[i];
            // A split that met no overlap has its bottom above its top and is skipped. Otherwise
            // the part is drawn as a glyph whose fill and outline both have the shadow's colour,
            // clipped to the split.
            if (origin.x + s.right > p.lo.x + shadowOffset.x && s.bottom < s.top)
                batch.Glyph(m, p.lo + shadowOffset, p.hi + shadowOffset, p.glyph->atlasMin, p.glyph->atlasMax,
                            shadow.color, shadow.color, outlineWidth, screenScale, font, GlyphShadow(),
                            {origin.x + s.right, origin.y + s.bottom, origin.y + s.top});
        }
    }
    for (size_t i = 0; i < placed_.size(); ++i) {
        const Placed& p = placed_[i];
        GlyphShadow own = shadow;
        // Only the block above gives the shadow any alpha, so shadowSplit_ matches placed_ here.
        // The glyph's own shadow leaves out the part drawn earlier, which would otherwise be
        // blended twice.
        if (own.color.a > 0.0f) {
            const ShadowSplit& s = shadowSplit_[i];
            const glm::vec2 origin = placed_.front().lo;
            own.fromX = origin.x + s.right;
            own.rowsFrom = origin.y + s.bottom;
            own.rowsTo = origin.y + s.top;
        }
        batch.Glyph(m, p.lo, p.hi, p.glyph->atlasMin, p.glyph->atlasMax, c, oc, outlineWidth, screenScale,
                    font, own);
    }
}

namespace {
// Where the shadow of glyph `b`, `offset` away, may fall on a pixel glyph `a` colours, grown into `split`:
// the right edge, and the lowest and highest rows, each a texel further, of the texels of `a` that lie
// within `reach` atlas pixels of its outline where the moved field of `b` does too. Both are placed in the
// widget's pixels at `scale` widget pixels per atlas pixel.
template <class Split>
void GrowByShadowOverlap(Split& split, const Font& font, const Font::Glyph& a, glm::vec2 aLo,
                         const Font::Glyph& b, glm::vec2 bLo, glm::vec2 offset, float scale, float reach) {
    const glm::vec2 shadowLo = bLo + offset;
    const glm::vec2 lo = glm::max(aLo, shadowLo),
                    hi = glm::min(aLo + a.size * scale, shadowLo + b.size * scale);
    if (lo.x >= hi.x || lo.y >= hi.y) return;
    const auto atlas = static_cast<float>(font.AtlasSize());
    const glm::ivec2 aBase(glm::round(a.atlasMin * atlas)), bBase(glm::round(b.atlasMin * atlas));
    // Rounded outwards to take in texels only partly covered: an overlap from 3 to 9 at scale 2
    // gives texels 1 to 4.
    const glm::ivec2 from(glm::floor((lo - aLo) / scale)), to(glm::ceil((hi - aLo) / scale));
    for (int y = from.y; y < to.y; ++y)
        for (int x = from.x; x < to.x; ++x) {
            if (font.FieldAt(aBase + glm::ivec2(x, y)) <= -reach) continue;
            const glm::vec2 centre = aLo + (glm::vec2(x, y) + 0.5f) * scale;
            const glm::ivec2 inB(glm::floor((centre - shadowLo) / scale));
            // Beyond its own cell `b` has no field, and reading on could pick up other glyphs'
            // texels in the atlas.
            if (glm::any(glm::lessThan(inB, glm::ivec2(0))) ||
                glm::any(glm::greaterThanEqual(inB, glm::ivec2(b.size))))
                continue;
            if (font.FieldAt(bBase + inB) <= -reach) continue;
            // One and a half texels from the centre is the texel's edge plus one more: centre 11
            // at scale 2 gives 14.
            split.right = std::max(split.right, centre.x + 1.5f * scale);
            split.bottom = std::min(split.bottom, centre.y - 1.5f * scale);
            split.top = std::max(split.top, centre.y + 1.5f * scale);
        }
}
}  // namespace

// Reuses the last split when scale, reach, offset and the glyphs with their places are the same.
// Reach goes up to the next half, so 9.2 and 9.4 both count as 9.5.
void Text::SplitShadows(glm::vec2 offset, float scale, float reach) {
    // a coarser reach than asked is still safe, and spares working it out again for every step of an
    // animated size
    reach = std::ceil(reach * 2.0f) * 0.5f;
    ShadowChoice& was = shadowChoice_;
    const glm::vec2 origin = placed_.empty() ? glm::vec2(0.0f) : placed_.front().lo;
    bool same = was.scale == scale && was.reach == reach && was.offset == offset &&
                was.layout.size() == placed_.size() && shadowSplit_.size() == placed_.size();
    for (size_t i = 0; same && i < placed_.size(); ++i)
        same = was.layout[i].glyph == placed_[i].glyph && was.layout[i].lo == placed_[i].lo - origin;
    if (same) return;
    was.scale = scale;
    was.reach = reach;
    was.offset = offset;
    was.layout.clear();
    for (const Placed& p : placed_) was.layout.push_back({p.glyph, p.lo - origin, p.hi - origin});
    // from the first glyph's corner, so a text that moves keeps its split
    const std::vector<Placed>& at = was.layout;
    shadowSplit_.assign(at.size(), ShadowSplit());
    // Only earlier glyphs matter, since later ones are drawn over the shadow anyway. The pairs
    // grow with the square of the count, 190 for 20 glyphs, work the early return above spares.
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = 0; j < i; ++j)
            GrowByShadowOverlap(shadowSplit_[i], *font_, *at[j].glyph, at[j].lo, *at[i].glyph, at[i].lo,
                                offset, scale, reach);
}

}  // namespace engine
